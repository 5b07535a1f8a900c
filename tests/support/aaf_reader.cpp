/*
 * Turns a compound file into a tree of StoredObject nodes that tests can query by property name.
 * AafFile::open has Loader walk the storages recursively, copying values and strong references
 * into the file's object deque, and then reads the table of pid paths that weak references point
 * into. Names come next, taken from the classes the file itself defines, and last the weak
 * references are matched to their targets, so lookups by name depend on open having finished. Many
 * structural faults are collected as text in problems_ while loading goes on, whereas the typed
 * readers throw when a property is absent or has the wrong size.
 */
#include "aaf_reader.h"

#include <gsf/gsf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace aaf_test {

namespace {

// Pids of the meta dictionary's own classes, fixed by the stored format.
constexpr uint16_t kPidClassDefinitions = 0x0003;
constexpr uint16_t kPidIdentification = 0x0005;
constexpr uint16_t kPidName = 0x0006;
constexpr uint16_t kPidParentClass = 0x0008;
constexpr uint16_t kPidProperties = 0x0009;
constexpr uint16_t kPidIsOptional = 0x000C;
// The value stored under this pid in a property definition is itself a pid: the one instances use
// in their properties streams, and so the key of ClassInfo::properties.
constexpr uint16_t kPidLocalIdentification = 0x000D;
constexpr uint16_t kPidObjClass = 0x0101;

// Low byte first. The at() calls make a read past the end throw std::out_of_range.
uint16_t rd16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
uint32_t rd32(const Bytes& b, size_t at)
{
    // The casts come before the shifts because a uint8_t promotes to signed int, where a top byte
    // of 0x80 or more shifted by 24 would not fit.
    return static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

// Decodes little-endian UTF-16 up to the first zero unit or the end of the data; an odd last byte
// is ignored. Empty data gives an empty string.
std::string utf8(const Bytes& data)
{
    std::string out;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        uint32_t c = rd16(data, i);
        if (c == 0) break;
        // A high surrogate is joined with the unit after it, and the extra step of i consumes that
        // unit. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes the
        // four-byte branch below. The size test keeps the second read inside the data.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < data.size()) {
            const uint32_t low = rd16(data, i + 2);
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string hex(const Bytes& data)
{
    std::string out;
    char b[4];
    for (uint8_t v : data) {
        std::snprintf(b, sizeof b, "%02x", v);
        out += b;
    }
    return out;
}

// Copies a whole child stream into memory. found tells a missing stream from an empty one, since
// both return no bytes. The child handle is owned here and released before returning.
Bytes readStream(GsfInfile* storage, const std::string& name, bool* found)
{
    GsfInput* input = gsf_infile_child_by_name(storage, name.c_str());
    *found = input != nullptr;
    if (!input) return {};
    Bytes data(static_cast<size_t>(gsf_input_size(input)));
    if (!data.empty()) gsf_input_read(input, data.size(), data.data());
    g_object_unref(input);
    return data;
}

}  // namespace

// The first three groups are stored low byte first, so their bytes are printed in reverse; the
// last eight bytes go out in stored order. Bytes 01 02 03 04 therefore start the text as
// "04030201". Class ids from storages and from definitions both pass through here, which is what
// lets them be compared as strings.
std::string auidText(const uint8_t* b)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// ---------------------------------------------------------------------------------------------

const StoredObject::Property* StoredObject::property(std::string_view name) const
{
    // Names are filled in by AafFile::nameObjects, which leaves the root object's properties
    // unnamed, so a lookup by name on the root finds nothing. The pointer refers into the
    // properties vector and lasts only as long as that vector is unchanged.
    for (const auto& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {
// Shared lookup of the typed readers. A size of 0 accepts data of whatever length; other sizes
// must match exactly, so the callers can index the bytes without further tests.
const StoredObject::Property& need(const StoredObject& o, std::string_view name, size_t size)
{
    const auto* p = o.property(name);
    if (!p) throw std::runtime_error(o.className + " has no " + std::string(name));
    if (size && p->data.size() != size) throw std::runtime_error(std::string(name) + " has the wrong size");
    return *p;
}
}  // namespace

uint8_t StoredObject::u8(std::string_view n) const { return need(*this, n, 1).data[0]; }
uint16_t StoredObject::u16(std::string_view n) const { return rd16(need(*this, n, 2).data, 0); }
uint32_t StoredObject::u32(std::string_view n) const { return rd32(need(*this, n, 4).data, 0); }
int8_t StoredObject::i8(std::string_view n) const { return static_cast<int8_t>(need(*this, n, 1).data[0]); }
int32_t StoredObject::i32(std::string_view n) const { return static_cast<int32_t>(rd32(need(*this, n, 4).data, 0)); }
int64_t StoredObject::i64(std::string_view n) const
{
    const auto& d = need(*this, n, 8).data;
    // The low 32 bits are stored first. Both halves are joined as unsigned, and the cast to signed
    // comes last, so a negative value keeps its bit pattern.
    return static_cast<int64_t>(static_cast<uint64_t>(rd32(d, 0)) | (static_cast<uint64_t>(rd32(d, 4)) << 32));
}
Rational StoredObject::rational(std::string_view n) const
{
    const auto& d = need(*this, n, 8).data;
    return {static_cast<int32_t>(rd32(d, 0)), static_cast<int32_t>(rd32(d, 4))};
}
std::string StoredObject::string(std::string_view n) const { return utf8(need(*this, n, 0).data); }
std::string StoredObject::auid(std::string_view n) const { return auidText(need(*this, n, 16).data.data()); }
Bytes StoredObject::raw(std::string_view n) const { return need(*this, n, 0).data; }
std::string StoredObject::mobID(std::string_view n) const { return hex(need(*this, n, 32).data); }
std::vector<int32_t> StoredObject::i32Array(std::string_view n) const
{
    const auto& d = need(*this, n, 0).data;
    std::vector<int32_t> out;
    // The elements have no count in front of them; the data length decides. Ten bytes give two
    // values, and the last two bytes are dropped.
    for (size_t i = 0; i + 3 < d.size(); i += 4) out.push_back(static_cast<int32_t>(rd32(d, i)));
    return out;
}

const StoredObject* StoredObject::child(std::string_view name) const
{
    const auto* p = property(name);
    // Exactly one strong reference is required, so a missing property, an empty collection and a
    // collection of several all give null. Use children for collections.
    return p && p->objects.size() == 1 ? p->objects.front() : nullptr;
}

std::vector<const StoredObject*> StoredObject::children(std::string_view name) const
{
    std::vector<const StoredObject*> out;
    if (const auto* p = property(name))
        for (const auto* o : p->objects) out.push_back(o);
    return out;
}

const StoredObject* StoredObject::target(std::string_view name) const
{
    const auto* p = property(name);
    // Null covers a missing property, a count other than one, and a reference that resolveWeak
    // could not match.
    return p && p->weak.size() == 1 ? p->weak.front().target : nullptr;
}

// ---------------------------------------------------------------------------------------------

class Loader {
public:
    // The loader keeps a reference only: objects and problems are written straight into the file,
    // which must outlive it.
    explicit Loader(AafFile& file) : file_(file) {}

    // Loads one storage and, through readValue and loadChild, everything strongly referenced below
    // it. It returns an object even on a fault, holding whatever was read up to then, and the
    // fault goes to problems_.
    StoredObject* load(GsfInfile* storage, const std::string& path)
    {
        file_.objects_.emplace_back();
        // This pointer stays valid while the recursion below appends children, because a deque
        // does not move its elements when it grows at the end. A vector here would leave parents
        // and object lists dangling.
        StoredObject* object = &file_.objects_.back();
        object->storagePath = path;
        uint8_t clsid[16] = {};
        gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(storage), clsid);
        object->classId = auidText(clsid);

        bool found = false;
        const Bytes props = readStream(storage, "properties", &found);
        if (!found) {
            problem(path + ": no properties stream");
            return object;
        }
        if (props.size() < 4 || props[0] != 0x4C) {
            problem(path + ": bad properties header");
            return object;
        }
        const uint16_t count = rd16(props, 2);
        // The header takes 4 bytes, followed by one 6-byte entry per property (pid, form, length),
        // and then the values back to back. With 3 properties the first value starts at 4 + 18 =
        // 22.
        size_t offset = 4 + static_cast<size_t>(count) * 6;
        if (offset > props.size()) {
            problem(path + ": truncated properties stream");
            return object;
        }
        for (uint16_t i = 0; i < count; ++i) {
            StoredObject::Property p;
            p.pid = rd16(props, 4 + 6 * i);
            p.form = rd16(props, 6 + 6 * i);
            const uint16_t length = rd16(props, 8 + 6 * i);
            if (offset + length > props.size()) {
                // The position of a value is the sum of the lengths before it, so after one bad
                // length the later values cannot be located. The properties already read are kept.
                problem(path + ": value past the end");
                return object;
            }
            p.data.assign(props.begin() + static_cast<long>(offset), props.begin() + static_cast<long>(offset + length));
            offset += length;
            // The raw data must be in place first: for strong references and weak collections it
            // holds the name of the storage or stream to open.
            readValue(storage, path, p);
            object->properties.push_back(std::move(p));
        }
        return object;
    }

private:
    void problem(const std::string& text) { file_.problems_.push_back(text); }

    StoredObject* loadChild(GsfInfile* storage, const std::string& path, const std::string& name)
    {
        GsfInput* input = gsf_infile_child_by_name(storage, name.c_str());
        // A child that exists but is a plain stream counts as missing too, since only a storage
        // can hold an object.
        if (!input || !GSF_IS_INFILE(input)) {
            problem(path + ": missing storage " + name);
            if (input) g_object_unref(input);
            return nullptr;
        }
        StoredObject* child = load(GSF_INFILE(input), path + "/" + name);
        // The handle can go at once, because load copies the bytes it needs and keeps no link to
        // the storage.
        g_object_unref(input);
        return child;
    }

    // Interprets p.data according to the stored form and fills p.objects or p.weak. The data
    // itself is left as stored, and weak targets stay null until resolveWeak runs.
    void readValue(GsfInfile* storage, const std::string& path, StoredObject::Property& p)
    {
        // Decoded for every form, but meaningful only for those whose data is a name; the plain
        // value and single weak reference cases do not use it.
        const std::string name = utf8(p.data);
        switch (p.form) {
        case 0x82:
            return;
        case 0x22:
            if (auto* child = loadChild(storage, path, name)) p.objects.push_back(child);
            return;
        case 0x32:
        case 0x3A: {
            bool found = false;
            const Bytes index = readStream(storage, name + " index", &found);
            if (!found || index.size() < 12) {
                problem(path + ": no index for " + name);
                return;
            }
            const uint32_t count = rd32(index, 0);
            size_t at = 12;
            uint16_t keyPid = 0;
            uint8_t keySize = 0;
            // Sets extend the 12-byte index header with the pid and the size of the key, so their
            // entries start at 15 rather than 12. A set entry takes 4 + 4 + keySize bytes: with
            // two 16-byte keys the index must end at 15 + 2 * 24 = 63.
            if (p.form == 0x3A) {
                keyPid = rd16(index, 12);
                keySize = index.at(14);
                at = 15;
            }
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t local = rd32(index, at);
                at += 4;
                Bytes key;
                if (p.form == 0x3A) {
                    at += 4;  // reference count
                    key.assign(index.begin() + static_cast<long>(at), index.begin() + static_cast<long>(at + keySize));
                    at += keySize;
                }
                char suffix[16];
                // Element storages are named after the collection with the local key in
                // hexadecimal, so key 26 gives "{1a}".
                std::snprintf(suffix, sizeof suffix, "{%x}", local);
                StoredObject* child = loadChild(storage, path, name + suffix);
                // The entry's bytes are already consumed here, so skipping a child that failed to
                // load leaves the following entries aligned.
                if (!child) continue;
                if (p.form == 0x3A) {
                    // The key in the index repeats a property of the child and must equal it byte
                    // for byte. The child is kept on a mismatch, so only problems_ shows it. The
                    // test uses pids because names are not known yet.
                    bool match = false;
                    for (const auto& cp : child->properties)
                        if (cp.pid == keyPid) match = cp.data == key;
                    if (!match) problem(child->storagePath + ": set key does not match the object");
                }
                p.objects.push_back(child);
            }
            if (at != index.size()) problem(path + ": index of " + name + " has trailing bytes");
            return;
        }
        case 0x02: {
            StoredObject::WeakKey w;
            // Five bytes come before the key: tag, key pid and key size. A reference with a wrong
            // key size is reported but still stored, for resolveWeak to try.
            if (p.data.size() < 5) {
                problem(path + ": short weak reference");
                return;
            }
            w.tag = rd16(p.data, 0);
            w.keyPid = rd16(p.data, 2);
            const uint8_t size = p.data[4];
            w.key.assign(p.data.begin() + 5, p.data.end());
            if (w.key.size() != size) problem(path + ": weak reference key size");
            p.weak.push_back(std::move(w));
            return;
        }
        case 0x12:
        case 0x1A: {
            bool found = false;
            const Bytes index = readStream(storage, name + " index", &found);
            if (!found || index.size() < 9) {
                problem(path + ": no index for " + name);
                return;
            }
            // All references of a weak collection share one tag and key pid from the 9-byte
            // header, and the entries are bare keys. Three 16-byte keys make an index of 9 + 48 =
            // 57 bytes.
            const uint32_t count = rd32(index, 0);
            const uint16_t tag = rd16(index, 4);
            const uint16_t keyPid = rd16(index, 6);
            const uint8_t size = index[8];
            size_t at = 9;
            for (uint32_t k = 0; k < count; ++k) {
                StoredObject::WeakKey w;
                w.tag = tag;
                w.keyPid = keyPid;
                w.key.assign(index.begin() + static_cast<long>(at), index.begin() + static_cast<long>(at + size));
                at += size;
                p.weak.push_back(std::move(w));
            }
            if (at != index.size()) problem(path + ": weak index of " + name + " has trailing bytes");
            return;
        }
        default:
            problem(path + ": unknown stored form");
        }
    }

    AafFile& file_;
};

std::unique_ptr<AafFile> AafFile::open(const std::string& path, std::string* error)
{
    gsf_init();
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<AafFile> file(new AafFile());
    {
        std::ifstream raw(path, std::ios::binary);
        Bytes head(0x20);
        raw.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // The field is read from the raw header of the compound file, where a shift of 9 means
        // sectors of 512 bytes and 12 means 4096. It stays 0 when the file is shorter than 32
        // bytes.
        if (raw) file->sectorShift_ = rd16(head, 0x1E);
    }
    GError* err = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &err);
    if (!input) {
        if (error) *error = err ? err->message : "cannot open";
        if (err) g_error_free(err);
        return nullptr;
    }
    GsfInfile* infile = gsf_infile_msole_new(input, &err);
    if (!infile) {
        if (error) *error = err ? err->message : "not a compound file";
        if (err) g_error_free(err);
        // The input is released here as well as on the normal path, since the compound file object
        // holds its own reference to it.
        g_object_unref(input);
        return nullptr;
    }
    Loader loader(*file);
    file->root_ = loader.load(infile, "");
    bool found = false;
    const Bytes refs = readStream(infile, "referenced properties", &found);
    g_object_unref(infile);
    g_object_unref(input);
    if (!found || refs.size() < 7 || refs[0] != 0x4C) {
        file->problems_.push_back("no referenced properties table");
    } else {
        const uint16_t count = rd16(refs, 1);
        // After a 7-byte header come lists of pids, each closed by a zero. The units 0001 0003
        // 0000 become the path {1, 3}.
        size_t at = 7;
        for (uint16_t i = 0; i < count; ++i) {
            std::vector<uint16_t> pathPids;
            while (at + 1 < refs.size()) {
                const uint16_t pid = rd16(refs, at);
                at += 2;
                if (pid == 0) break;
                pathPids.push_back(pid);
            }
            // A weak reference's tag is the index into paths_, so even an empty list is stored to
            // keep the later positions right.
            file->paths_.push_back(pathPids);
        }
    }
    // The two entry points are found by pid because the root's properties never get names. Both
    // are required: the steps after this dereference them without a test.
    for (const auto& p : file->root_->properties) {
        if (p.pid == 0x0001 && !p.objects.empty()) file->metaDictionary_ = p.objects.front();
        if (p.pid == 0x0002 && !p.objects.empty()) file->header_ = p.objects.front();
    }
    if (!file->metaDictionary_ || !file->header_) {
        if (error) *error = "no meta dictionary or header";
        return nullptr;
    }
    // Naming comes before resolving so that the messages of resolveWeak can show property names;
    // the matching itself works on pids and keys.
    file->nameObjects();
    file->resolveWeak(*file->root_);
    return file;
}

// Works in two passes: it first builds classes_ from the class definitions, then walks the whole
// tree to name objects and properties and to report what the definitions do not cover.
void AafFile::nameObjects()
{
    // The class definitions of the meta dictionary, read by their axiomatic pids.
    auto find = [](const StoredObject& o, uint16_t pid) -> const StoredObject::Property* {
        for (const auto& p : o.properties)
            if (p.pid == pid) return &p;
        return nullptr;
    };
    const auto* classSet = find(*metaDictionary_, kPidClassDefinitions);
    if (!classSet) {
        problems_.push_back("meta dictionary without class definitions");
        return;
    }
    for (const StoredObject* c : classSet->objects) {
        const auto* id = find(*c, kPidIdentification);
        const auto* name = find(*c, kPidName);
        const auto* parent = find(*c, kPidParentClass);
        // A skipped definition has a second effect: objects of that class are later reported as
        // not in the meta dictionary.
        if (!id || id->data.size() != 16 || !name || !parent || parent->weak.empty()) {
            problems_.push_back(c->storagePath + ": incomplete class definition");
            continue;
        }
        ClassInfo info;
        info.name = utf8(name->data);
        // The parent is taken from the key of the weak reference, not its target, because
        // resolveWeak has not run yet. The key is the parent's identification, so its text can be
        // looked up in classes_.
        info.parent = parent->weak.front().key.size() == 16 ? auidText(parent->weak.front().key.data()) : "";
        if (const auto* props = find(*c, kPidProperties)) {
            for (const StoredObject* p : props->objects) {
                const auto* pid = find(*p, kPidLocalIdentification);
                const auto* pname = find(*p, kPidName);
                const auto* optional = find(*p, kPidIsOptional);
                if (!pid || pid->data.size() != 2 || !pname || !optional || optional->data.size() != 1) {
                    problems_.push_back(p->storagePath + ": incomplete property definition");
                    continue;
                }
                info.properties[rd16(pid->data, 0)] = {utf8(pname->data), optional->data[0] != 0};
            }
        }
        classes_[auidText(id->data.data())] = info;
    }

    std::function<void(StoredObject&)> visit = [&](StoredObject& o) {
        const ClassInfo* cls = classInfo(o.classId);
        // The root is exempt from the class check and keeps an empty className, and the loop below
        // leaves its properties unnamed.
        if (&o != root_) {
            if (!cls) problems_.push_back(o.storagePath + ": class " + o.classId + " is not in the meta dictionary");
            else o.className = cls->name;
        }
        for (auto& p : o.properties) {
            if (&o == root_) break;
            // The search goes from the object's own class up through its ancestors and stops at
            // the first one that defines the pid. A class that is its own parent marks the top of
            // the hierarchy; without that test the walk would not end there.
            for (const ClassInfo* c = cls; c && p.name.empty(); c = classInfo(c->parent) == c ? nullptr : classInfo(c->parent)) {
                auto it = c->properties.find(p.pid);
                if (it != c->properties.end()) p.name = it->second.name;
            }
            // When the class itself is unknown, that has been reported once above, and the
            // properties are not reported one by one.
            if (cls && p.name.empty()) {
                char pidText[8];
                std::snprintf(pidText, sizeof pidText, "%04x", p.pid);
                problems_.push_back(o.storagePath + ": property " + pidText + " unknown to class " + cls->name);
            }
        }
        // Required properties of the class and its ancestors.
        for (const ClassInfo* c = cls; c; c = classInfo(c->parent) == c ? nullptr : classInfo(c->parent)) {
            for (const auto& [pid, prop] : c->properties) {
                // The object's class is read from the class id of its storage, so this property is
                // not expected among the stored ones even where it is marked as required.
                if (prop.optional || pid == kPidObjClass) continue;
                bool present = false;
                for (const auto& p : o.properties) present = present || p.pid == pid;
                if (!present) problems_.push_back(o.storagePath + ": required " + prop.name + " missing");
            }
        }
        for (auto& p : o.properties)
            for (StoredObject* child : p.objects) visit(*child);
    };
    visit(*root_);
}

const AafFile::ClassInfo* AafFile::classInfo(const std::string& id) const
{
    auto it = classes_.find(id);
    return it == classes_.end() ? nullptr : &it->second;
}

// Matches the weak references of this object and, by recursion, of all objects strongly referenced
// below it. What stays unmatched keeps a null target and is reported.
void AafFile::resolveWeak(StoredObject& object)
{
    for (auto& p : object.properties) {
        for (auto& w : p.weak) {
            if (w.tag >= paths_.size() || paths_[w.tag].empty()) {
                problems_.push_back(object.storagePath + ": weak reference tag " + std::to_string(w.tag) + " unknown");
                continue;
            }
            const auto& pathPids = paths_[w.tag];
            const StoredObject* at = root_;
            // All pids but the last are steps down from the root, each needing exactly one object;
            // the last names the collection to search. For the path {1, 3} the walk goes to the
            // meta dictionary and then searches its class definitions. A failed step sets at to
            // null and ends the walk.
            for (size_t i = 0; at && i + 1 < pathPids.size(); ++i) {
                const StoredObject* next = nullptr;
                for (const auto& q : at->properties)
                    if (q.pid == pathPids[i] && q.objects.size() == 1) next = q.objects.front();
                at = next;
            }
            if (at) {
                for (const auto& q : at->properties) {
                    if (q.pid != pathPids.back()) continue;
                    // The target is the object whose property keyPid holds the same bytes as the
                    // reference's key. The search does not stop at a match, so with duplicate keys
                    // the last one wins.
                    for (const StoredObject* candidate : q.objects)
                        for (const auto& key : candidate->properties)
                            if (key.pid == w.keyPid && key.data == w.key) w.target = candidate;
                }
            }
            if (!w.target)
                problems_.push_back(object.storagePath + ": weak reference " +
                                    (p.name.empty() ? std::to_string(p.pid) : p.name) + " does not resolve");
        }
        for (StoredObject* child : p.objects) resolveWeak(*child);
    }
}

// An object's own class counts as a match. The answer is false when its class is not in the meta
// dictionary, and a class that is its own parent ends the walk.
bool AafFile::isA(const StoredObject& object, std::string_view className) const
{
    for (const ClassInfo* c = classInfo(object.classId); c;) {
        if (c->name == className) return true;
        const ClassInfo* parent = classInfo(c->parent);
        c = parent == c ? nullptr : parent;
    }
    return false;
}

std::vector<const StoredObject*> AafFile::mobs() const
{
    const StoredObject* content = header_->child("Content");
    return content ? content->children("Mobs") : std::vector<const StoredObject*>{};
}

const StoredObject* AafFile::mob(const std::string& mobIDHex) const
{
    for (const StoredObject* m : mobs())
        if (m->has("MobID") && m->mobID("MobID") == mobIDHex) return m;
    return nullptr;
}

std::string AafFile::dump() const
{
    std::ostringstream out;
    std::function<void(const StoredObject&, int)> visit = [&](const StoredObject& o, int depth) {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        out << indent << o.className << "\n";
        for (const auto& p : o.properties) {
            out << indent << "  " << (p.name.empty() ? std::to_string(p.pid) : p.name);
            if (p.form == 0x82) {
                // Plain values carry no type here, so text is guessed from an even length and a
                // closing zero unit. Lengths of 2, 4, 8 and 16 are shown as hex because numbers
                // and identifiers have them too: "Clip" takes 10 bytes with its terminator and
                // prints as text, while "abc" takes 8 and prints as hex.
                const bool text = p.data.size() >= 2 && p.data.size() % 2 == 0 && p.data[p.data.size() - 1] == 0 &&
                                  p.data[p.data.size() - 2] == 0 && p.data.size() != 2 && p.data.size() != 4 &&
                                  p.data.size() != 8 && p.data.size() != 16;
                out << " = " << (text ? "\"" + utf8(p.data) + "\"" : hex(p.data)) << "\n";
            } else if (!p.weak.empty()) {
                // Weak references are shown but not followed, and a weak collection prints only
                // its first target; "?" stands for one that did not resolve.
                out << " -> " << (p.weak.front().target ? p.weak.front().target->className : "?") << "\n";
            } else {
                out << ":\n";
                for (const StoredObject* child : p.objects) visit(*child, depth + 2);
            }
        }
    };
    visit(*header_, 0);
    return out.str();
}

}  // namespace aaf_test
