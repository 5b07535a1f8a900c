/*
 * Turns the node tree of a Store into the storages and streams of a compound file. build runs a
 * Builder, which fills in missing values, checks the tree from the header down, and then writes:
 * first the meta dictionary from the object model, then the header and, recursively, whatever it
 * holds through strong references. Checking comes first, since writeNode reads references and keys
 * untested. Writing a weak reference may register a new path in the shared path table, so the
 * root's "referenced properties" stream is written last. Standard exceptions end in build as
 * result codes.
 */
#include "aafwriter/aaf_stored_format.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "aafwriter/aaf_store.h"
#include "aafwriter/compound_file.h"

namespace aaf::stored {

namespace {

using detail::Form;
using detail::Node;
using detail::putAuid;
using detail::putU16;
using detail::putU32;
using detail::putU8;
using model::ClassDef;
using model::PropertyDef;
using model::TypeDef;
using model::TypeKind;

// Interchange objects name their class through the storage's class id; the ObjClass
// property itself is never stored.
constexpr uint16_t kObjClassPid = 0x0101;

// Lower-case hex without prefix or leading zeros. Digits come off the low end and are put in
// front, so 0x4403 gives "4403"; the loop body runs once even for zero, which gives "0" rather
// than an empty name.
std::u16string hex(uint32_t v)
{
    static const char digits[] = "0123456789abcdef";
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(digits[v & 0xF]));
        v >>= 4;
    } while (v);
    return out;
}

// Each byte becomes one UTF-16 unit with no decoding, so this fits ASCII names, not UTF-8 text.
// The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended.
std::u16string widen(std::string_view text)
{
    std::u16string out;
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::vector<uint8_t> utf16z(const std::u16string& text)
{
    std::vector<uint8_t> out;
    detail::putUtf16(out, text);
    return out;
}

// The 16 bytes are copied as they lie in the Auid, with no reordering of its fields.
ClassId classIdOf(const Auid& id)
{
    ClassId c{};
    std::memcpy(c.data(), id.bytes.data(), 16);
    return c;
}

// One "properties" stream: a byte-order mark, the format version, the entry table and the values.
class PropertyStream {
public:
    void add(uint16_t pid, uint16_t form, std::vector<uint8_t> value)
    {
        // The entry table gives each value a 16-bit length, so 65,535 bytes is the most it can
        // describe. The exception reaches build, which answers kStorageLimit.
        if (value.size() > 0xFFFF) throw std::length_error("property value too long");
        entries_.emplace_back(pid, form, std::move(value));
    }
    // No offsets are stored: a value's place follows from the lengths before it, so both loops
    // must run over the entries in the same order. Values of 4 and 16 bytes give a 4-byte head,
    // two 6-byte table entries, and the values at offsets 16 and 20.
    std::vector<uint8_t> bytes() const
    {
        if (entries_.size() > 0xFFFF) throw std::length_error("too many properties");
        std::vector<uint8_t> out;
        putU8(out, 0x4C);  // 'L': little-endian
        putU8(out, 0x20);  // format version
        putU16(out, static_cast<uint16_t>(entries_.size()));
        for (const auto& [pid, form, value] : entries_) {
            putU16(out, pid);
            putU16(out, form);
            putU16(out, static_cast<uint16_t>(value.size()));
        }
        for (const auto& e : entries_) {
            const auto& value = std::get<2>(e);
            out.insert(out.end(), value.begin(), value.end());
        }
        return out;
    }

private:
    std::vector<std::tuple<uint16_t, uint16_t, std::vector<uint8_t>>> entries_;
};

// The root's table of property paths that weak references point into.
class PathTable {
public:
    // A path's tag is its index in the table, and an equal path gets its old tag back. Paths must
    // not be removed or reordered later, because tags already written into weak references would
    // then name other paths.
    uint16_t tagFor(const std::vector<uint16_t>& path)
    {
        for (size_t i = 0; i < paths_.size(); ++i)
            if (paths_[i] == path) return static_cast<uint16_t>(i);
        paths_.push_back(path);
        return static_cast<uint16_t>(paths_.size() - 1);
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        putU8(out, 0x4C);
        putU16(out, static_cast<uint16_t>(paths_.size()));
        // The total counts 16-bit units with the closing zeros included: two paths of two pids
        // each give 6.
        uint32_t total = 0;
        for (const auto& p : paths_) total += static_cast<uint32_t>(p.size() + 1);
        putU32(out, total);
        for (const auto& p : paths_) {
            for (uint16_t pid : p) putU16(out, pid);
            // The zero ends a path, so a pid of 0 cannot appear inside one; targetPath uses 0 for
            // "not found" and refuses it.
            putU16(out, 0);
        }
        return out;
    }

private:
    std::vector<std::vector<uint16_t>> paths_;
};

// Does the work of one save. It keeps references to the store and the output, so both must outlive
// it, and its path table gathers tags over the whole write, which is why the meta dictionary and
// the objects have to go through the same instance.
class Builder {
public:
    Builder(detail::Store& store, CompoundFileWriter& out) : store_(store), model_(store.model()), cf_(out) {}

    Result run();

private:
    Result complete();
    Result check(const Node& node);
    std::vector<uint16_t> targetPath(const TypeDef& weakType) const;
    // Both lookups are dereferenced at once, so the class and the property must exist in the
    // object model; use it for names the format itself relies on.
    uint16_t pidOf(const char* className, const char* propertyName) const
    {
        return model_.findClass(std::string_view(className))->findProperty(std::string_view(propertyName))->pid;
    }

    void writeNode(CompoundFileWriter::Handle storage, const Node& node);
    void writeMetaDictionary(CompoundFileWriter::Handle root);
    std::vector<uint8_t> weakToDefinition(uint16_t tag, const Auid& id) const;

    detail::Store& store_;
    const model::ObjectModel& model_;
    CompoundFileWriter& cf_;
    PathTable paths_;
    // Tags of the paths to the class and type definition sets. writeMetaDictionary sets them
    // before weakToDefinition is given either.
    uint16_t classTag_ = 0;
    uint16_t typeTag_ = 0;
};

// Turns the property ids of a weak reference type into the pids that lead from the file root to
// the collection of its targets. The first id must be one of the two root properties; the later
// ones are looked up over the classes of the model. An id that fits nowhere throws, and build
// answers kWriteFailed.
std::vector<uint16_t> Builder::targetPath(const TypeDef& weakType) const
{
    std::vector<uint16_t> path;
    for (size_t i = 0; i < weakType.ids.size(); ++i) {
        const Auid& id = weakType.ids[i];
        if (i == 0) {
            if (id == model::rootHeaderPropertyId()) path.push_back(model::kRootHeaderPid);
            else if (id == model::rootMetaDictionaryPropertyId()) path.push_back(model::kRootMetaDictionaryPid);
            else throw std::logic_error("weak reference path outside the file root");
            continue;
        }
        uint16_t pid = 0;
        for (const auto& cls : model_.classes())
            for (const auto& p : cls.properties)
                if (p.id == id) pid = p.pid;
        if (!pid) throw std::logic_error("weak reference path names an unknown property");
        path.push_back(pid);
    }
    return path;
}

// Fills the properties the object model requires that our objects may leave unset.
Result Builder::complete()
{
    Node* header = store_.header();
    // Set on each build and before check runs, so the header carries the time of this save.
    detail::setData(header, "LastModified", detail::encodeTimeStamp(TimeStamp::nowUtc()));

    // A multiple descriptor describes the file as a whole: its sample rate and length
    // are those of its first file descriptor (the picture when there is one).
    const ClassDef* multiple = model_.findClass("MultipleDescriptor");
    const PropertyDef* rateDef = multiple->findProperty("SampleRate");
    const PropertyDef* lengthDef = multiple->findProperty("Length");
    const PropertyDef* listDef = multiple->findProperty("FileDescriptors");
    // Walks the objects below the header with an explicit stack. Only strong references are
    // followed: they form the ownership tree, while a weak reference points at an object owned
    // elsewhere and could lead back in a circle.
    std::vector<Node*> stack{header};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        for (auto& p : node->properties) {
            const Form form = detail::formOf(*p.def);
            if (form == Form::StrongReference || form == Form::StrongReferenceVector || form == Form::StrongReferenceSet)
                for (Node* child : p.refs) stack.push_back(child);
        }
        // The children are already on the stack, so passing over an object here does not pass over
        // what it holds.
        if (!node->cls->isA(*multiple)) continue;
        const detail::Property* list = node->find(listDef->pid);
        const Node* first = list && !list->refs.empty() ? list->refs.front() : nullptr;
        // A value that is already present is kept; only an absent one is taken from the first file
        // descriptor.
        for (const PropertyDef* def : {rateDef, lengthDef}) {
            if (node->find(def->pid)) continue;
            const detail::Property* source = first ? first->find(def->pid) : nullptr;
            std::vector<uint8_t> value;
            // The stored bytes are copied as they are. With no source, the rate becomes 0/1,
            // written as two little-endian 32-bit numbers, and the length a 64-bit zero, so the
            // required property is there in either case.
            if (source) value = source->data;
            else if (def == rateDef) value = {0, 0, 0, 0, 1, 0, 0, 0};
            else value.assign(8, 0);
            // slot may add an element to node->properties, so it has to come after the loop over
            // that vector; growing it inside the loop would invalidate the iteration.
            node->slot(*def).data = std::move(value);
        }
    }
    return result::kSuccess;
}

// Checks one object and then everything below it through strong references, and returns the first
// error found. It changes nothing, and nothing has been written to the output yet when it fails.
Result Builder::check(const Node& node)
{
    // A required property may be declared by any ancestor, so the walk goes up the parent chain.
    // Only presence counts here; the contents are judged in the second loop.
    for (const ClassDef* c = node.cls; c; c = c->parent) {
        for (const auto& def : c->properties) {
            if (def.optional || def.pid == kObjClassPid) continue;
            if (!node.find(def.pid)) return result::kRequiredPropertyMissing;
        }
    }
    for (const auto& p : node.properties) {
        const Form form = detail::formOf(*p.def);
        if (form == Form::Data) {
            // A stored size of 0 is taken as "no fixed size", so any number of bytes passes.
            // Otherwise the match must be exact: a type stored in 8 bytes fails with 7 or 9.
            const uint32_t size = p.def->type->storedSize();
            if (size != 0 && p.data.size() != size) return result::kTypeMismatch;
            continue;
        }
        if (form == Form::StrongReference && p.refs.size() != 1) return result::kRequiredPropertyMissing;
        if (form == Form::WeakReference) {
            if (p.refs.size() != 1) return result::kRequiredPropertyMissing;
            const Node* target = p.refs.front();
            const auto path = targetPath(p.def->type->resolved());
            // The target must sit in the collection the reference type names.
            if (!target->attachedToFile() || !target->owner) return result::kNotAttached;
            // Only the last pid of the path is looked up, on the target's owner. An object that is
            // in the file but sits in another collection fails, because the stored reference holds
            // just a tag and a key and would be searched for in the collection the tag names.
            const detail::Property* holder = target->owner->find(path.back());
            if (!holder || std::find(holder->refs.begin(), holder->refs.end(), target) == holder->refs.end())
                return result::kNotAttached;
            continue;
        }
        // writeNode throws for these two forms, so they are refused here, before the layout
        // begins.
        if (form == Form::WeakReferenceVector || form == Form::WeakReferenceSet) return result::kTypeMismatch;
        // What is left are the strong forms. Weak targets are not checked from here; they get
        // their turn through the object that owns them.
        for (const Node* child : p.refs)
            if (const Result r = check(*child); r < 0) return r;
    }
    return result::kSuccess;
}

// Fills a storage the caller has already added for this object. Children are written while the
// properties are gone through, and the object's own "properties" stream comes last, once each
// property has its stored value. The recursion goes as deep as the ownership tree.
void Builder::writeNode(CompoundFileWriter::Handle storage, const Node& node)
{
    // Pointers are sorted rather than the properties themselves, so the stream is ordered by pid
    // while the node stays as it was.
    std::vector<const detail::Property*> ordered;
    for (const auto& p : node.properties) ordered.push_back(&p);
    std::sort(ordered.begin(), ordered.end(),
              [](const detail::Property* a, const detail::Property* b) { return a->def->pid < b->def->pid; });

    PropertyStream props;
    for (const detail::Property* p : ordered) {
        const PropertyDef& def = *p->def;
        switch (detail::formOf(def)) {
        case Form::Data:
            props.add(def.pid, kFormData, p->data);
            break;
        case Form::StrongReference: {
            // The same name serves twice, as the child storage's name and, zero-terminated, as the
            // property's value. The two must agree, as the value is the only link to the child.
            const std::u16string name = propertyStorageName(def.name, def.pid, false);
            const Node* child = p->refs.front();
            writeNode(cf_.addStorage(storage, name, classIdOf(child->cls->id)), *child);
            props.add(def.pid, kFormStrongReference, utf16z(name));
            break;
        }
        case Form::StrongReferenceVector: {
            const std::u16string name = propertyStorageName(def.name, def.pid, true);
            // The index lists the local key of each element in vector order, and the key is also
            // the number in the storage name. Three elements give 3, 3, 0xFFFFFFFF, 0, 1, 2, which
            // is 24 bytes, and storages ending in "{0}", "{1}" and "{2}".
            std::vector<uint8_t> index;
            const auto count = static_cast<uint32_t>(p->refs.size());
            putU32(index, count);
            putU32(index, count);        // first free local key
            putU32(index, 0xFFFFFFFF);   // last free local key
            for (uint32_t k = 0; k < count; ++k) {
                putU32(index, k);
                const Node* child = p->refs[k];
                writeNode(cf_.addStorage(storage, name + u"{" + hex(k) + u"}", classIdOf(child->cls->id)), *child);
            }
            cf_.addStream(storage, name + u" index", std::move(index));
            props.add(def.pid, kFormStrongReferenceVector, utf16z(name));
            break;
        }
        case Form::StrongReferenceSet: {
            const std::u16string name = propertyStorageName(def.name, def.pid, true);
            // The set's type leads to its element type and from there to the referenced class,
            // whose unique property is the key the members are indexed by.
            const ClassDef* element = def.type->resolved().element->resolved().referencedClass;
            const PropertyDef* key = element->uniqueProperty();
            const uint32_t keySize = key->type->storedSize();
            // Ties a member's storage number to its key. The key pointer refers to bytes owned by
            // the child node, so the tree must not change until the index is written.
            struct Entry {
                uint32_t localKey;
                const std::vector<uint8_t>* key;
            };
            std::vector<Entry> entries;
            const auto count = static_cast<uint32_t>(p->refs.size());
            for (uint32_t k = 0; k < count; ++k) {
                const Node* child = p->refs[k];
                // The key property is read without a test, so each member of the set must hold it.
                entries.push_back({k, &child->find(key->pid)->data});
                writeNode(cf_.addStorage(storage, name + u"{" + hex(k) + u"}", classIdOf(child->cls->id)), *child);
            }
            // Only the index is sorted by key; the storages keep the numbers of their position. If
            // members 0 and 1 have the keys 09 and 03, the index lists local key 1 first and then
            // 0.
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return *a.key < *b.key; });
            std::vector<uint8_t> index;
            putU32(index, count);
            putU32(index, count);
            putU32(index, 0xFFFFFFFF);
            putU16(index, key->pid);
            // With this byte the head of the index is 15 bytes long. Each entry then takes 8 bytes
            // plus the key, 24 for a 16-byte key. The size is written once, so the keys below must
            // all have it.
            putU8(index, static_cast<uint8_t>(keySize));
            for (const auto& e : entries) {
                putU32(index, e.localKey);
                putU32(index, 1);  // reference count
                index.insert(index.end(), e.key->begin(), e.key->end());
            }
            cf_.addStream(storage, name + u" index", std::move(index));
            props.add(def.pid, kFormStrongReferenceSet, utf16z(name));
            break;
        }
        case Form::WeakReference: {
            const Node* target = p->refs.front();
            const PropertyDef* key = target->cls->uniqueProperty();
            const auto& keyData = target->find(key->pid)->data;
            // The reference is stored as tag, key pid, key length and key bytes: 2 + 2 + 1 + 16 =
            // 21 bytes for a 16-byte key. tagFor may add a path to the root's table here.
            std::vector<uint8_t> value;
            putU16(value, paths_.tagFor(targetPath(def.type->resolved())));
            putU16(value, key->pid);
            putU8(value, static_cast<uint8_t>(keyData.size()));
            value.insert(value.end(), keyData.begin(), keyData.end());
            props.add(def.pid, kFormWeakReference, std::move(value));
            break;
        }
        case Form::WeakReferenceVector:
        case Form::WeakReferenceSet:
            throw std::logic_error("weak reference collections are only written in the meta dictionary");
        }
    }
    cf_.addStream(storage, u"properties", props.bytes());
}

// The same layout as a weak reference in writeNode, for targets that are definitions of the object
// model and not nodes of the store. The key is therefore passed in as the id instead of being read
// from a target.
std::vector<uint8_t> Builder::weakToDefinition(uint16_t tag, const Auid& id) const
{
    std::vector<uint8_t> value;
    putU16(value, tag);
    putU16(value, pidOf("MetaDefinition", "Identification"));
    putU8(value, 16);
    putAuid(value, id);
    return value;
}

// Describes the object model itself in the file: one storage per class with its property
// definitions, one per type, and an index for each set. The data comes from the model alone, so it
// does not depend on which objects the store holds.
void Builder::writeMetaDictionary(CompoundFileWriter::Handle root)
{
    const ClassDef& metaDictionary = *model_.findClass("MetaDictionary");
    const uint16_t classDefsPid = pidOf("MetaDictionary", "ClassDefinitions");
    const uint16_t typeDefsPid = pidOf("MetaDictionary", "TypeDefinitions");
    const uint16_t identPid = pidOf("MetaDefinition", "Identification");
    const uint16_t namePid = pidOf("MetaDefinition", "Name");
    // The tags have to exist before the first definition is written, as parent classes and element
    // types refer to them. These are the first paths registered, so the class set gets tag 0.
    classTag_ = paths_.tagFor({model::kRootMetaDictionaryPid, classDefsPid});
    typeTag_ = paths_.tagFor({model::kRootMetaDictionaryPid, typeDefsPid});

    const std::u16string mdName = propertyStorageName("MetaDictionary", model::kRootMetaDictionaryPid, false);
    const auto md = cf_.addStorage(root, mdName, classIdOf(metaDictionary.id));

    // A set of definitions keyed by their identification.
    auto writeSetIndex = [&](CompoundFileWriter::Handle storage, const std::u16string& name,
                             std::vector<std::pair<Auid, uint32_t>> keys) {
        // The keys arrive by value, so sorting touches only this copy. The number beside each id
        // still names the storage, and the rest follows the set index in writeNode: a 15-byte head
        // and 24 bytes per entry.
        std::sort(keys.begin(), keys.end());
        std::vector<uint8_t> index;
        putU32(index, static_cast<uint32_t>(keys.size()));
        putU32(index, static_cast<uint32_t>(keys.size()));
        putU32(index, 0xFFFFFFFF);
        putU16(index, identPid);
        putU8(index, 16);
        for (const auto& [id, local] : keys) {
            putU32(index, local);
            putU32(index, 1);
            putAuid(index, id);
        }
        cf_.addStream(storage, name + u" index", std::move(index));
    };
    // Identification and name open the stream of every class, property and type definition written
    // below; the names are widened, so they should be ASCII.
    auto definitionProperties = [&](PropertyStream& props, const Auid& id, const std::string& name) {
        std::vector<uint8_t> v;
        putAuid(v, id);
        props.add(identPid, kFormData, std::move(v));
        props.add(namePid, kFormData, utf16z(widen(name)));
    };

    // Class definitions with their property definitions.
    const std::u16string classSet = propertyStorageName("ClassDefinitions", classDefsPid, true);
    const ClassDef& classDefClass = *model_.findClass("ClassDefinition");
    const ClassDef& propertyDefClass = *model_.findClass("PropertyDefinition");
    const uint16_t propertiesPid = pidOf("ClassDefinition", "Properties");
    std::vector<std::pair<Auid, uint32_t>> classKeys;
    uint32_t k = 0;
    for (const ClassDef& c : model_.classes()) {
        const auto storage = cf_.addStorage(md, classSet + u"{" + hex(k) + u"}", classIdOf(classDefClass.id));
        // The number in the storage name and the one noted for the index must be the same, so k
        // moves on only after both uses.
        classKeys.emplace_back(c.id, k++);
        PropertyStream props;
        definitionProperties(props, c.id, c.name);
        // A root class names itself as its parent.
        props.add(pidOf("ClassDefinition", "ParentClass"), kFormWeakReference,
                  weakToDefinition(classTag_, c.parent ? c.parent->id : c.id));
        // Just the properties the class declares itself; inherited ones stand with the parent's
        // definition. A class that declares none gets neither the set property nor an index
        // stream.
        if (!c.properties.empty()) {
            const std::u16string set = propertyStorageName("Properties", propertiesPid, true);
            std::vector<std::pair<Auid, uint32_t>> keys;
            for (uint32_t j = 0; j < c.properties.size(); ++j) {
                const PropertyDef& p = c.properties[j];
                keys.emplace_back(p.id, j);
                const auto ps = cf_.addStorage(storage, set + u"{" + hex(j) + u"}", classIdOf(propertyDefClass.id));
                PropertyStream pp;
                definitionProperties(pp, p.id, p.name);
                std::vector<uint8_t> v;
                // The property's type is named by its plain 16-byte id, stored as data, so no tag
                // is involved.
                putAuid(v, p.type->id);
                pp.add(pidOf("PropertyDefinition", "Type"), kFormData, std::move(v));
                pp.add(pidOf("PropertyDefinition", "IsOptional"), kFormData, {static_cast<uint8_t>(p.optional)});
                // v was moved from above; clear brings it back to a known empty state before it is
                // filled again.
                v.clear();
                putU16(v, p.pid);
                pp.add(pidOf("PropertyDefinition", "LocalIdentification"), kFormData, std::move(v));
                // Written only when true, so a missing entry stands for "not unique".
                if (p.unique) pp.add(pidOf("PropertyDefinition", "IsUniqueIdentifier"), kFormData, {1});
                cf_.addStream(ps, u"properties", pp.bytes());
            }
            writeSetIndex(storage, set, std::move(keys));
            props.add(propertiesPid, kFormStrongReferenceSet, utf16z(set));
        }
        props.add(pidOf("ClassDefinition", "IsConcrete"), kFormData, {static_cast<uint8_t>(c.concrete)});
        cf_.addStream(storage, u"properties", props.bytes());
    }
    writeSetIndex(md, classSet, std::move(classKeys));

    // Type definitions, each stored as an object of the meta class of its kind.
    const std::u16string typeSet = propertyStorageName("TypeDefinitions", typeDefsPid, true);
    std::vector<std::pair<Auid, uint32_t>> typeKeys;
    k = 0;
    // Joins the names into one value. The terminating zero of each name is the only separator
    // between them.
    auto names = [](const std::vector<std::string>& list) {
        std::vector<uint8_t> v;
        for (const auto& n : list) detail::putUtf16(v, widen(n));
        return v;
    };
    for (const TypeDef& t : model_.types()) {
        const char* metaClass = nullptr;
        // The meta class decides the class id of the definition's storage, and it is also the
        // class on which the second switch looks up its pids.
        switch (t.kind) {
        case TypeKind::Integer: metaClass = "TypeDefinitionInteger"; break;
        case TypeKind::Character: metaClass = "TypeDefinitionCharacter"; break;
        case TypeKind::String: metaClass = "TypeDefinitionString"; break;
        case TypeKind::Record: metaClass = "TypeDefinitionRecord"; break;
        case TypeKind::Enumeration: metaClass = "TypeDefinitionEnumeration"; break;
        case TypeKind::ExtendibleEnumeration: metaClass = "TypeDefinitionExtendibleEnumeration"; break;
        case TypeKind::FixedArray: metaClass = "TypeDefinitionFixedArray"; break;
        case TypeKind::VariableArray: metaClass = "TypeDefinitionVariableArray"; break;
        case TypeKind::Set: metaClass = "TypeDefinitionSet"; break;
        case TypeKind::Rename: metaClass = "TypeDefinitionRename"; break;
        case TypeKind::StrongReference: metaClass = "TypeDefinitionStrongObjectReference"; break;
        case TypeKind::WeakReference: metaClass = "TypeDefinitionWeakObjectReference"; break;
        case TypeKind::Stream: metaClass = "TypeDefinitionStream"; break;
        case TypeKind::Indirect: metaClass = "TypeDefinitionIndirect"; break;
        case TypeKind::Opaque: metaClass = "TypeDefinitionOpaque"; break;
        }
        const auto storage =
            cf_.addStorage(md, typeSet + u"{" + hex(k) + u"}", classIdOf(model_.findClass(metaClass)->id));
        typeKeys.emplace_back(t.id, k++);
        PropertyStream props;
        definitionProperties(props, t.id, t.name);
        std::vector<uint8_t> v;
        switch (t.kind) {
        case TypeKind::Integer:
            props.add(pidOf(metaClass, "Size"), kFormData, {static_cast<uint8_t>(t.size)});
            props.add(pidOf(metaClass, "IsSigned"), kFormData, {static_cast<uint8_t>(t.isSigned)});
            break;
        case TypeKind::String:
        // These three kinds differ only in their meta class; no element count is stored for them.
        case TypeKind::VariableArray:
        case TypeKind::Set:
            props.add(pidOf(metaClass, "ElementType"), kFormWeakReference, weakToDefinition(typeTag_, t.element->id));
            break;
        case TypeKind::Rename:
            props.add(pidOf(metaClass, "RenamedType"), kFormWeakReference, weakToDefinition(typeTag_, t.element->id));
            break;
        case TypeKind::FixedArray:
            props.add(pidOf(metaClass, "ElementType"), kFormWeakReference, weakToDefinition(typeTag_, t.element->id));
            // For a fixed array the size field is the number of elements, while for an integer
            // above it is the width that is stored.
            putU32(v, t.size);
            props.add(pidOf(metaClass, "ElementCount"), kFormData, std::move(v));
            break;
        case TypeKind::Enumeration:
            props.add(pidOf(metaClass, "ElementType"), kFormWeakReference, weakToDefinition(typeTag_, t.element->id));
            props.add(pidOf(metaClass, "ElementNames"), kFormData, names(t.names));
            // Names and values are matched by position, so both lists must keep the model's order.
            // Each value takes 8 bytes whatever the element type is.
            for (int64_t value : t.values) detail::putU64(v, static_cast<uint64_t>(value));
            props.add(pidOf(metaClass, "ElementValues"), kFormData, std::move(v));
            break;
        case TypeKind::ExtendibleEnumeration:
            props.add(pidOf(metaClass, "ElementNames"), kFormData, names(t.names));
            for (const Auid& id : t.ids) putAuid(v, id);
            props.add(pidOf(metaClass, "ElementValues"), kFormData, std::move(v));
            break;
        case TypeKind::StrongReference:
            props.add(pidOf(metaClass, "ReferencedType"), kFormWeakReference,
                      weakToDefinition(classTag_, t.referencedClass->id));
            break;
        case TypeKind::WeakReference:
            props.add(pidOf(metaClass, "ReferencedType"), kFormWeakReference,
                      weakToDefinition(classTag_, t.referencedClass->id));
            // The ids of the path that targetPath resolves, written one after the other as 16
            // bytes each.
            for (const Auid& id : t.ids) putAuid(v, id);
            props.add(pidOf(metaClass, "TargetSet"), kFormData, std::move(v));
            break;
        case TypeKind::Record: {
            const uint16_t membersPid = pidOf(metaClass, "MemberTypes");
            const std::u16string vector = propertyStorageName("MemberTypes", membersPid, true);
            // A weak reference vector gives its tag, key pid and key size once and then only the
            // keys: two members take 4 + 2 + 2 + 1 + 32 = 41 bytes. They stay in model order,
            // since the member names below are matched by position.
            std::vector<uint8_t> index;
            putU32(index, static_cast<uint32_t>(t.members.size()));
            putU16(index, typeTag_);
            putU16(index, identPid);
            putU8(index, 16);
            for (const TypeDef* m : t.members) putAuid(index, m->id);
            cf_.addStream(storage, vector + u" index", std::move(index));
            props.add(membersPid, kFormWeakReferenceVector, utf16z(vector));
            props.add(pidOf(metaClass, "MemberNames"), kFormData, names(t.names));
            break;
        }
        // Nothing is stored for these beyond the identification and the name.
        case TypeKind::Character:
        case TypeKind::Stream:
        case TypeKind::Indirect:
        case TypeKind::Opaque:
            break;
        }
        cf_.addStream(storage, u"properties", props.bytes());
    }
    writeSetIndex(md, typeSet, std::move(typeKeys));

    // The dictionary's own stream comes after both sets are written; it names them by the same
    // strings their storages were built from.
    PropertyStream props;
    props.add(classDefsPid, kFormStrongReferenceSet, utf16z(classSet));
    props.add(typeDefsPid, kFormStrongReferenceSet, utf16z(typeSet));
    cf_.addStream(md, u"properties", props.bytes());
}

Result Builder::run()
{
    if (const Result r = complete(); r < 0) return r;
    if (const Result r = check(*store_.header()); r < 0) return r;

    // Storage times are those of the save, as a FILETIME (100 ns since 1601).
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The constant is the span from 1601 to 1970 in units of 100 ns: 11,644,473,600 seconds times
    // 10,000,000.
    cf_.setTimestamp(static_cast<uint64_t>(sinceEpoch.count() / 100) + 116444736000000000ULL);

    const auto root = cf_.root();
    cf_.setClassId(root, classIdOf(model::rootClassId()));
    writeMetaDictionary(root);
    const std::u16string headerName = propertyStorageName("Header", model::kRootHeaderPid, false);
    writeNode(cf_.addStorage(root, headerName, classIdOf(store_.header()->cls->id)), *store_.header());

    // The root does not pass through writeNode, so its stream is put together here from its two
    // strong references.
    PropertyStream props;
    props.add(model::kRootMetaDictionaryPid, kFormStrongReference,
              utf16z(propertyStorageName("MetaDictionary", model::kRootMetaDictionaryPid, false)));
    props.add(model::kRootHeaderPid, kFormStrongReference, utf16z(headerName));
    cf_.addStream(root, u"properties", props.bytes());
    // The table is complete only now, as writeNode registers a path when a weak reference first
    // needs it.
    cf_.addStream(root, u"referenced properties", paths_.bytes());
    return result::kSuccess;
}

}  // namespace

// A pid has at most four hex digits, so the suffix is at most 5 characters and the limit at least
// 16. For a collection with pid 0x4403, "ABCDEFGHIJKLMNOPQRST" is over that limit and becomes
// "ABCDEFGH-NOPQRST-4403": 21 characters, or 31 with the longest element suffix.
std::u16string propertyStorageName(const std::string& name, uint16_t pid, bool collection)
{
    const std::u16string suffix = u"-" + hex(pid);
    // Room left for the name: collections keep ten characters for "{ffffffff}".
    const size_t limit = (collection ? 21 : 31) - suffix.size();
    std::u16string base = widen(name);
    if (base.size() > limit) base = base.substr(0, 8) + u"-" + base.substr(base.size() - (limit - 9));
    return base + suffix;
}

// The std::length_error handler must stay first: that type is also a std::exception, and the
// general handler would report a size limit as kWriteFailed. When the error comes up during
// writing, the output already holds part of the layout.
Result build(detail::Store& store, CompoundFileWriter& out)
{
    try {
        return Builder(store, out).run();
    } catch (const std::length_error&) {
        return result::kStorageLimit;
    } catch (const std::exception&) {
        return result::kWriteFailed;
    }
}

}  // namespace aaf::stored
