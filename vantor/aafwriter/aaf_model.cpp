/*
 * Builds an AAF object graph in memory and writes it out as one file. A Store owns the nodes,
 * while handles such as Mob or Sequence are thin wrappers around a node pointer. Setters look the
 * property up in the object model, check its type and keep the value as stored bytes; strong
 * references form the ownership tree and weak references point at objects that carry a unique key.
 * File ties it together: openNewModify() creates the store and a staging file, save() serialises
 * the store and renames the result into place, and close() frees the nodes, so handles must not be
 * used after it.
 */
#include "aafwriter/aaf_model.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

#include "aafwriter/aaf_store.h"
#include "aafwriter/aaf_stored_format.h"
#include "aafwriter/compound_file.h"

namespace aaf {

namespace {

struct ResultText {
    Result code;
    const char16_t* text;
};

// A code without a row here has no text, and both text functions then return kBadParameter; a new
// result code therefore needs a row as well.
constexpr ResultText kResultTexts[] = {
    {result::kSuccess, u"Success"},
    {result::kNotOpen, u"The file is not open"},
    {result::kBadPath, u"The file path is empty or not valid"},
    {result::kCannotCreate, u"The file cannot be created"},
    {result::kWriteFailed, u"The file cannot be written"},
    {result::kNullObject, u"An object reference is empty"},
    {result::kWrongClass, u"The object is not of the class the operation needs"},
    {result::kAbstractClass, u"The class is abstract and has no instances"},
    {result::kNoSuchDefinition, u"The definition is not known"},
    {result::kAlreadyAttached, u"The object is already part of the file"},
    {result::kNotAttached, u"A referenced object is not part of the file"},
    {result::kForeignObject, u"The object belongs to another file"},
    {result::kDuplicateKey, u"An object with the same identifier is already present"},
    {result::kNoSuchProperty, u"The class has no such property"},
    {result::kTypeMismatch, u"The value does not fit the property's type"},
    {result::kRequiredPropertyMissing, u"A required property has no value"},
    {result::kBadParameter, u"A parameter is not valid"},
    {result::kNotInitialized, u"The AAF layer is not set up"},
    {result::kStorageLimit, u"The file exceeds a limit of the stored format"},
};

const char16_t* textOf(Result code)
{
    for (const auto& t : kResultTexts)
        if (t.code == code) return t.text;
    return nullptr;
}

// Each thread has its own engine, seeded on first use, so identifiers can be made on several
// threads without a lock. The clock value is mixed in beside the random device's output.
std::mt19937_64& randomEngine()
{
    thread_local std::mt19937_64 engine([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seed);
    }());
    return engine;
}

// A random version-4 UUID in stored AUID order.
Auid randomAuid()
{
    Auid id;
    auto& engine = randomEngine();
    // Two 64-bit draws fill the sixteen bytes; the fixed version and variant bits are put in
    // afterwards.
    for (size_t i = 0; i < 16; i += 8) {
        const uint64_t v = engine();
        std::memcpy(id.bytes.data() + i, &v, 8);
    }
    // Data3 is stored little-endian in bytes 6 and 7, so its high half is byte 7: 0xAB becomes
    // 0x4B. Byte 8 keeps its low six bits, so 0xFF becomes 0xBF.
    id.bytes[7] = static_cast<uint8_t>((id.bytes[7] & 0x0F) | 0x40);  // Data3: version 4
    id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // variant
    return id;
}

const model::TypeDef& resolvedType(const model::PropertyDef& p) { return p.type->resolved(); }

const model::PropertyDef* findProperty(const detail::Node* node, const char* name)
{
    return node ? node->cls->findProperty(std::string_view(name)) : nullptr;
}

// Shared by the fixed-width setters. Width and signedness must match the model exactly, so a
// setter of the wrong width gives kTypeMismatch instead of a truncated or padded value. The bytes
// go out lowest first: 0x0102 in two bytes is stored as 02 01.
Result setInteger(detail::Node* node, const char* name, uint64_t raw, uint32_t size, bool isSigned)
{
    if (!node) return result::kNullObject;
    const auto* p = findProperty(node, name);
    if (!p) return result::kNoSuchProperty;
    const auto& t = resolvedType(*p);
    if (t.kind != model::TypeKind::Integer || t.size != size || t.isSigned != isSigned) return result::kTypeMismatch;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    node->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

}  // namespace

// The length is in bytes and includes the terminating zero: "Success" has 7 characters, so it
// needs (7 + 1) * 2 = 16 bytes.
Result resultToTextBufLen(Result code, uint32_t& bytes)
{
    const char16_t* text = textOf(code);
    if (!text) return result::kBadParameter;
    bytes = static_cast<uint32_t>((std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
    return result::kSuccess;
}

// The buffer size is in bytes, as resultToTextBufLen() reports it. A buffer that is too small gets
// kBadParameter and stays untouched; the text is never cut.
Result resultToText(Result code, char16_t* buffer, uint32_t bytes)
{
    const char16_t* text = textOf(code);
    if (!text || !buffer) return result::kBadParameter;
    const size_t length = std::char_traits<char16_t>::length(text);
    if ((length + 1) * sizeof(char16_t) > bytes) return result::kBadParameter;
    std::char_traits<char16_t>::copy(buffer, text, length + 1);
    return result::kSuccess;
}

// ---------------------------------------------------------------------------------------------
// Values

MobID MobID::generate()
{
    // SMPTE UMID: universal label, length 0x13, instance number 0, then the material number.
    static constexpr uint8_t label[12] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0f, 0x20};
    MobID id;
    std::memcpy(id.bytes.data(), label, 12);
    id.bytes[12] = 0x13;
    const Auid material = randomAuid();
    // The random material number takes bytes 16 to 31, after the 12 label bytes, the length byte
    // and the three bytes of the instance number.
    std::memcpy(id.bytes.data() + 16, material.bytes.data(), 16);
    return id;
}

bool MobID::isNull() const
{
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}

// Writes the 32 bytes in storage order as eight dot-separated groups of eight hex digits. An
// identifier from generate() starts with 060a2b34.01010101.01010f20.13.
std::string MobID::toString() const
{
    std::string text = "urn:smpte:umid:";
    char group[12];
    for (int g = 0; g < 8; ++g) {
        std::snprintf(group, sizeof group, "%02x%02x%02x%02x", bytes[4 * g], bytes[4 * g + 1], bytes[4 * g + 2],
                      bytes[4 * g + 3]);
        if (g) text += '.';
        text += group;
    }
    return text;
}

// Takes the system time in UTC with a resolution of one second; the fraction keeps its default.
// The C library counts years from 1900 and months from 0, hence the two offsets: 124 and 0 become
// January 2024.
TimeStamp TimeStamp::nowUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of the POSIX
    // one; both write into the caller's struct rather than into a shared static one.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    TimeStamp t;
    t.year = static_cast<int16_t>(utc.tm_year + 1900);
    t.month = static_cast<uint8_t>(utc.tm_mon + 1);
    t.day = static_cast<uint8_t>(utc.tm_mday);
    t.hour = static_cast<uint8_t>(utc.tm_hour);
    t.minute = static_cast<uint8_t>(utc.tm_min);
    t.second = static_cast<uint8_t>(utc.tm_sec);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Nodes and the store

namespace detail {

// Tells how a property is kept: as bytes in data or as node pointers in refs. An array or a set
// counts as a reference form only when its elements are references; an array of integers, for
// example, is plain Data. The setters use this to reject a value of the wrong kind.
Form formOf(const model::PropertyDef& property)
{
    const auto& t = property.type->resolved();
    using model::TypeKind;
    if (t.kind == TypeKind::StrongReference) return Form::StrongReference;
    if (t.kind == TypeKind::WeakReference) return Form::WeakReference;
    if ((t.kind == TypeKind::VariableArray || t.kind == TypeKind::Set) && t.element) {
        const auto& e = t.element->resolved();
        const bool set = t.kind == TypeKind::Set;
        if (e.kind == TypeKind::StrongReference) return set ? Form::StrongReferenceSet : Form::StrongReferenceVector;
        if (e.kind == TypeKind::WeakReference) return set ? Form::WeakReferenceSet : Form::WeakReferenceVector;
    }
    return Form::Data;
}

// Null means the property was never given a slot on this node, which is different from a slot with
// an empty value.
Property* Node::find(uint16_t pid)
{
    for (auto& p : properties)
        if (p.def->pid == pid) return &p;
    return nullptr;
}

const Property* Node::find(uint16_t pid) const
{
    for (const auto& p : properties)
        if (p.def->pid == pid) return &p;
    return nullptr;
}

// Finds the property's entry or adds an empty one. Calling it without storing anything is
// meaningful: it marks a property as present but empty, as the initialisers do for their lists.
Property& Node::slot(const model::PropertyDef& def)
{
    if (Property* p = find(def.pid)) return *p;
    properties.push_back(Property{&def, {}, {}, {}});
    return properties.back();
}

// Climbs the owner chain until it meets a permanent node such as the header. A node that was
// created but not yet referenced strongly has no owner, and neither it nor anything below it
// counts as attached.
bool Node::attachedToFile() const
{
    for (const Node* n = this; n; n = n->owner)
        if (n->permanent) return true;
    return false;
}

void putU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
// The integer writers append the lowest byte first whatever the machine's own byte order: the
// 32-bit value 0x11223344 becomes 44 33 22 11.
void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Writes each UTF-16 code unit and then a zero unit, so "AB" becomes 41 00 42 00 00 00. A
// surrogate pair is simply written as its two units.
void putUtf16(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t c : text) putU16(out, static_cast<uint16_t>(c));
    putU16(out, 0);
}
void putAuid(std::vector<uint8_t>& out, const Auid& id) { out.insert(out.end(), id.bytes.begin(), id.bytes.end()); }

// Gives eight bytes: two for the year, then one for each remaining field. The year 2024 is 0x07E8
// and starts the value as E8 07.
std::vector<uint8_t> encodeTimeStamp(const TimeStamp& t)
{
    std::vector<uint8_t> out;
    putU16(out, static_cast<uint16_t>(t.year));
    for (uint8_t v : {t.month, t.day, t.hour, t.minute, t.second, t.fraction}) putU8(out, v);
    return out;
}

std::vector<uint8_t> encodeMobID(const MobID& id) { return {id.bytes.begin(), id.bytes.end()}; }

// Stores bytes that are already encoded. A stored size of 0 means that the type has no fixed
// length, so any byte count passes; otherwise the count must match exactly. The content itself is
// not checked, so the caller has to encode it for the property's type.
Result setData(Node* node, const char* property, std::vector<uint8_t> bytes)
{
    if (!node) return result::kNullObject;
    const auto* p = findProperty(node, property);
    if (!p) return result::kNoSuchProperty;
    if (formOf(*p) != Form::Data) return result::kTypeMismatch;
    const uint32_t size = p->type->storedSize();
    if (size != 0 && size != bytes.size()) return result::kTypeMismatch;
    node->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

namespace {

// The checks shared by the reference setters. For an array or a set the class to expect comes from
// the element type, otherwise from the property's own type. Subclasses of that class are accepted;
// a node cannot refer to itself, and both nodes must belong to the same store because a reference
// is a raw pointer into it.
Result checkTarget(const Node* node, const model::PropertyDef& p, const Node* target)
{
    if (!target) return result::kNullObject;
    const auto& t = p.type->resolved();
    const model::TypeDef& ref = (t.kind == model::TypeKind::VariableArray || t.kind == model::TypeKind::Set)
                                    ? t.element->resolved()
                                    : t;
    if (ref.referencedClass && !target->cls->isA(*ref.referencedClass)) return result::kWrongClass;
    if (target == node) return result::kBadParameter;
    if (target->store != node->store) return result::kForeignObject;
    return result::kSuccess;
}

// Returns the bytes that identify an object among others, or null when its class has no unique
// property or the value is not set yet. Callers treat both null cases as a missing required
// property.
const std::vector<uint8_t>* uniqueKey(const Node* node)
{
    const auto* key = node->cls->uniqueProperty();
    if (!key) return nullptr;
    const Property* value = node->find(key->pid);
    return value && !value->data.empty() ? &value->data : nullptr;
}

}  // namespace

// Makes the node the single owner of the target. A target that already has an owner is refused,
// even when that owner is this same node. The value replaced by the call loses its owner but stays
// in the store, so it may be attached elsewhere afterwards.
Result setStrongReference(Node* node, const char* property, Node* target)
{
    if (!node) return result::kNullObject;
    const auto* p = findProperty(node, property);
    if (!p) return result::kNoSuchProperty;
    if (formOf(*p) != Form::StrongReference) return result::kTypeMismatch;
    if (const Result r = checkTarget(node, *p, target); r < 0) return r;
    if (target->owner || target->permanent) return result::kAlreadyAttached;
    Property& value = node->slot(*p);
    for (Node* old : value.refs) old->owner = nullptr;
    value.refs = {target};
    target->owner = node;
    return result::kSuccess;
}

// Adds the target to an owned vector or set. A vector keeps the order of the calls and needs no
// key; a set needs members whose unique property is filled in.
Result appendStrongReference(Node* node, const char* property, Node* target)
{
    if (!node) return result::kNullObject;
    const auto* p = findProperty(node, property);
    if (!p) return result::kNoSuchProperty;
    const Form form = formOf(*p);
    if (form != Form::StrongReferenceVector && form != Form::StrongReferenceSet) return result::kTypeMismatch;
    if (const Result r = checkTarget(node, *p, target); r < 0) return r;
    if (target->owner || target->permanent) return result::kAlreadyAttached;
    Property& value = node->slot(*p);
    if (form == Form::StrongReferenceSet) {
        const auto* key = uniqueKey(target);
        if (!key) return result::kRequiredPropertyMissing;
        // The key is copied into the set's key list at this moment, so an object's identifier has
        // to be set before it is attached. The insertion comes before the change to refs, so a
        // duplicate leaves both lists and the target's owner unchanged.
        if (!value.keys.insert(*key).second) return result::kDuplicateKey;
    }
    value.refs.push_back(target);
    target->owner = node;
    return result::kSuccess;
}

// Records a pointer without taking ownership, so many nodes may refer to the same target. The
// target needs its unique key already, but it need not have an owner at this point.
Result setWeakReference(Node* node, const char* property, Node* target)
{
    if (!node) return result::kNullObject;
    const auto* p = findProperty(node, property);
    if (!p) return result::kNoSuchProperty;
    if (formOf(*p) != Form::WeakReference) return result::kTypeMismatch;
    if (const Result r = checkTarget(node, *p, target); r < 0) return r;
    if (!uniqueKey(target)) return result::kRequiredPropertyMissing;
    node->slot(*p).refs = {target};
    return result::kSuccess;
}

// Builds the skeleton that every file needs: root, header, content storage, dictionary and one
// identification entry describing the product. The result codes are not looked at, since the class
// and property names are fixed and have to exist in the object model.
Store::Store(const ProductIdentification& product) : model_(model::ObjectModel::instance())
{
    // The root object holds the header (the meta dictionary is written from the model).
    nodes_.emplace_back();
    // Nodes refer to one another by address, so the container must not move its elements when it
    // grows.
    Node* rootNode = &nodes_.back();
    rootNode->permanent = true;
    rootNode->store = this;

    auto cls = [&](const char* name) -> const model::ClassDef& { return *model_.findClass(name); };
    header_ = create(cls("Header"));
    content_ = create(cls("ContentStorage"));
    dictionary_ = create(cls("Dictionary"));
    // The header hangs directly below the root node and is permanent, so whatever is attached
    // under it counts as part of the file.
    header_->permanent = true;
    header_->owner = rootNode;

    const TimeStamp now = TimeStamp::nowUtc();
    std::vector<uint8_t> bytes;
    putU16(bytes, 0x4949);  // "II": little-endian
    setData(header_, "ByteOrder", bytes);
    setData(header_, "LastModified", encodeTimeStamp(now));
    setStrongReference(header_, "Content", content_);
    setStrongReference(header_, "Dictionary", dictionary_);
    bytes.clear();
    putU8(bytes, 1);
    putU8(bytes, 1);
    setData(header_, "Version", bytes);
    bytes.clear();
    putU32(bytes, 1);
    setData(header_, "ObjectModelVersion", bytes);
    // Gives the content storage an empty mob collection, so the property is present even when no
    // mob is ever added.
    content_->slot(*content_->cls->findProperty("Mobs"));

    Node* ident = create(cls("Identification"));
    auto putString = [&](const char* name, const std::u16string& text) {
        std::vector<uint8_t> b;
        putUtf16(b, text);
        setData(ident, name, b);
    };
    putString("CompanyName", product.companyName);
    putString("ProductName", product.productName);
    putString("ProductVersionString", product.productVersionString);
    bytes.clear();
    putAuid(bytes, product.productID);
    setData(ident, "ProductID", bytes);
    setData(ident, "Date", encodeTimeStamp(now));
    bytes.clear();
    putAuid(bytes, randomAuid());
    setData(ident, "GenerationAUID", bytes);
    // The version is optional. When it is given it takes nine bytes: four 16-bit numbers and one
    // byte for the release type.
    if (product.productVersion) {
        const auto& v = *product.productVersion;
        bytes.clear();
        for (uint16_t x : {v.major, v.minor, v.tertiary, v.patchLevel}) putU16(bytes, x);
        putU8(bytes, v.type);
        setData(ident, "ProductVersion", bytes);
    }
    if (product.platform) putString("Platform", *product.platform);
    appendStrongReference(header_, "IdentificationList", ident);
}

// The new node belongs to the store but has no owner yet, so it is outside the file's tree until a
// strong reference takes it. It stays allocated as long as the store lives, even if no reference
// ever does.
Node* Store::create(const model::ClassDef& cls)
{
    nodes_.emplace_back();
    Node* node = &nodes_.back();
    node->cls = &cls;
    node->store = this;
    return node;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Object handles

using detail::Node;

const model::ClassDef* Object::classDef() const { return node_ ? node_->cls : nullptr; }

bool Object::isA(const char* className) const
{
    if (!node_) return false;
    const auto* cls = model::ObjectModel::instance().findClass(std::string_view(className));
    return cls && node_->cls->isA(*cls);
}

// The typed methods call this first, since a handle may be empty or may hold a node of another
// class. The two cases give different codes: kNullObject and kWrongClass.
Result Object::checkClass(const char* className) const
{
    if (!node_) return result::kNullObject;
    return isA(className) ? result::kSuccess : result::kWrongClass;
}

Result Object::setUInt8(const char* p, uint8_t v) { return setInteger(node_, p, v, 1, false); }
Result Object::setUInt16(const char* p, uint16_t v) { return setInteger(node_, p, v, 2, false); }
Result Object::setUInt32(const char* p, uint32_t v) { return setInteger(node_, p, v, 4, false); }
// Signed values pass through the unsigned type of the same width, which keeps their two's
// complement bits: -2 as a 16-bit value is stored as FE FF.
Result Object::setInt8(const char* p, int8_t v) { return setInteger(node_, p, static_cast<uint8_t>(v), 1, true); }
Result Object::setInt16(const char* p, int16_t v) { return setInteger(node_, p, static_cast<uint16_t>(v), 2, true); }
Result Object::setInt32(const char* p, int32_t v) { return setInteger(node_, p, static_cast<uint32_t>(v), 4, true); }
Result Object::setInt64(const char* p, int64_t v) { return setInteger(node_, p, static_cast<uint64_t>(v), 8, true); }

// The type is recognised by its name rather than by its kind, and the value is stored as a single
// byte, 0 or 1.
Result Object::setBoolean(const char* property, bool value)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    if (resolvedType(*p).name != "Boolean") return result::kTypeMismatch;
    node_->slot(*p).data = {static_cast<uint8_t>(value ? 1 : 0)};
    return result::kSuccess;
}

// Accepts only values that the model lists for this enumeration; others give kBadParameter and
// leave the old value in place. The number of stored bytes comes from the enumeration's underlying
// integer type, not from the 64-bit parameter.
Result Object::setEnum(const char* property, int64_t value)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    const auto& t = resolvedType(*p);
    if (t.kind != model::TypeKind::Enumeration || !t.element) return result::kTypeMismatch;
    bool known = false;
    for (int64_t v : t.values) known = known || v == value;
    if (!known) return result::kBadParameter;
    std::vector<uint8_t> bytes;
    const uint32_t size = t.element->storedSize();
    for (uint32_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    node_->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

// Serves plain identifiers and extendible enumerations alike. The value is not compared with a
// list of known members, unlike in setEnum().
Result Object::setAuid(const char* property, const Auid& value)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    const auto& t = resolvedType(*p);
    if (t.name != "AUID" && t.kind != model::TypeKind::ExtendibleEnumeration) return result::kTypeMismatch;
    node_->slot(*p).data.assign(value.bytes.begin(), value.bytes.end());
    return result::kSuccess;
}

// Stores numerator and denominator as two 32-bit values, eight bytes in all. The range is left to
// the caller; setEditRate(), for example, demands that both are positive.
Result Object::setRational(const char* property, const Rational& value)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    if (resolvedType(*p).name != "Rational") return result::kTypeMismatch;
    std::vector<uint8_t> bytes;
    detail::putU32(bytes, static_cast<uint32_t>(value.numerator));
    detail::putU32(bytes, static_cast<uint32_t>(value.denominator));
    node_->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

Result Object::setString(const char* property, const std::u16string& value)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    if (resolvedType(*p).kind != model::TypeKind::String) return result::kTypeMismatch;
    // Stored texts end at their first zero.
    std::vector<uint8_t> bytes;
    // find() returns npos when there is no zero, and substr() then takes the whole text. A value
    // of "ab", a zero and "cd" is stored as "ab" with one terminator.
    detail::putUtf16(bytes, value.substr(0, value.find(u'\0')));
    node_->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

// Requires a variable array of signed 32-bit elements. The values are stored back to back without
// a count, so three of them take 12 bytes and an empty list leaves a present but empty property.
Result Object::setInt32Array(const char* property, const std::vector<int32_t>& values)
{
    if (!node_) return result::kNullObject;
    const auto* p = findProperty(node_, property);
    if (!p) return result::kNoSuchProperty;
    const auto& t = resolvedType(*p);
    if (t.kind != model::TypeKind::VariableArray || !t.element || t.element->resolved().kind != model::TypeKind::Integer ||
        t.element->resolved().size != 4 || !t.element->resolved().isSigned)
        return result::kTypeMismatch;
    std::vector<uint8_t> bytes;
    for (int32_t v : values) detail::putU32(bytes, static_cast<uint32_t>(v));
    node_->slot(*p).data = std::move(bytes);
    return result::kSuccess;
}

Result Component::setLength(int64_t length)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (length < 0) return result::kBadParameter;
    return setInt64("Length", length);
}

Result Component::setDataDef(const DataDef& dataDef)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::setWeakReference(node_, "DataDefinition", dataDef.node());
}

// Has to run before components are appended: it sets the data definition, gives the sequence an
// empty component list and starts its length at 0, to which appendComponent() adds.
Result Sequence::initialize(const DataDef& dataDef)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (const Result r = setDataDef(dataDef); r < 0) return r;
    node_->slot(*node_->cls->findProperty("Components"));
    return setLength(0);
}

Result Sequence::appendComponent(const Component& component)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (!component) return result::kNullObject;
    if (!component.isA(Component::kClassName)) return result::kWrongClass;
    // The component is attached before the length changes, so a refused component leaves the total
    // as it was.
    if (const Result r = detail::appendStrongReference(node_, "Components", component.node()); r < 0) return r;
    // The sequence is as long as its components end to end.
    const auto* lengthDef = node_->cls->findProperty("Length");
    const detail::Property* added = component.node()->find(lengthDef->pid);
    int64_t total = 0;
    // The total starts from the sequence's own stored length, or from 0 when none is set. The copy
    // reads the bytes in the machine's own order, which fits the stored little-endian form on
    // little-endian machines.
    if (const detail::Property* own = node_->find(lengthDef->pid)) std::memcpy(&total, own->data.data(), 8);
    // A component without a length adds nothing. Its length is read only now, so set it before
    // appending: a sequence of 100 that gets a component of 48 becomes 148, and a later change to
    // the component does not alter that.
    if (added && added->data.size() == 8) {
        int64_t part = 0;
        std::memcpy(&part, added->data.data(), 8);
        total += part;
    }
    return setInt64("Length", total);
}

// Sets what a clip needs in one go: data definition, length and the place in the source mob it
// points at. It stops at the first failure, and properties set before that keep their new values.
Result SourceClip::initialize(const DataDef& dataDef, int64_t length, const SourceRef& ref)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (const Result r = setDataDef(dataDef); r < 0) return r;
    if (const Result r = setLength(length); r < 0) return r;
    if (const Result r = detail::setData(node_, "SourceID", detail::encodeMobID(ref.sourceID)); r < 0) return r;
    if (const Result r = setUInt32("SourceMobSlotID", ref.sourceSlotID); r < 0) return r;
    return setInt64("StartTime", ref.startTime);
}

Result MobSlot::setName(const std::u16string& name)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setString("SlotName", name);
}

Result MobSlot::setPhysicalNum(uint32_t number)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setUInt32("PhysicalTrackNumber", number);
}

Result MobSlot::setSegment(const Segment& segment)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::setStrongReference(node_, "Segment", segment.node());
}

Result MobSlot::setSlotID(uint32_t slotID)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setUInt32("SlotID", slotID);
}

// There is nothing to fill in; the call only confirms that the handle holds a timeline slot.
Result TimelineMobSlot::initialize() { return checkClass(kClassName); }

Result TimelineMobSlot::setEditRate(const Rational& editRate)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    // Both parts must be positive: 25/1 and 30000/1001 pass, while 0/1 and 25/0 give
    // kBadParameter.
    if (editRate.numerator <= 0 || editRate.denominator <= 0) return result::kBadParameter;
    return setRational("EditRate", editRate);
}

Result TimelineMobSlot::setOrigin(int64_t origin)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setInt64("Origin", origin);
}

// The path goes into a property of network locators, so a handle holding another kind of locator
// is refused with kWrongClass. The text is stored as given, without conversion to a URL.
Result Locator::setPath(const std::u16string& path)
{
    if (const Result r = checkClass("NetworkLocator"); r < 0) return r;
    return setString("URLString", path);
}

Result EssenceDescriptor::appendLocator(const Locator& locator)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::appendStrongReference(node_, "Locator", locator.node());
}

Result FileDescriptor::setSampleRate(const Rational& rate)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setRational("SampleRate", rate);
}

Result FileDescriptor::setLength(int64_t length)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setInt64("Length", length);
}

Result FileDescriptor::setContainerFormat(const ContainerDef& container)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::setWeakReference(node_, "ContainerFormat", container.node());
}

// Creates the empty descriptor list, so the property is present even if no file descriptor
// follows.
Result MultipleDescriptor::initialize()
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    node_->slot(*node_->cls->findProperty("FileDescriptors"));
    return result::kSuccess;
}

Result MultipleDescriptor::appendFileDescriptor(const FileDescriptor& descriptor)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::appendStrongReference(node_, "FileDescriptors", descriptor.node());
}

// Copies the stored identifier out. The parameter is left unchanged when the property is absent or
// has the wrong size.
Result Mob::getMobID(MobID& mobID) const
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    const detail::Property* p = node_->find(node_->cls->findProperty("MobID")->pid);
    if (!p || p->data.size() != mobID.bytes.size()) return result::kRequiredPropertyMissing;
    std::memcpy(mobID.bytes.data(), p->data.data(), mobID.bytes.size());
    return result::kSuccess;
}

Result Mob::setName(const std::u16string& name)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setString("Name", name);
}

Result Mob::appendSlot(const MobSlot& slot)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (!slot) return result::kNullObject;
    // Slot IDs name the slots that source references point at, so they must stay unique.
    const auto* slotIDDef = model::ObjectModel::instance().findClass("MobSlot")->findProperty("SlotID");
    const detail::Property* newID = slot.node()->find(slotIDDef->pid);
    // Comparing the raw bytes is enough, because setUInt32() stores each slot ID as exactly four
    // bytes. A slot without an ID skips the comparison. The check runs only here, so the ID has to
    // be set before the slot is appended.
    if (const detail::Property* slots = node_->find(node_->cls->findProperty("Slots")->pid); slots && newID) {
        for (const Node* other : slots->refs) {
            const detail::Property* id = other->find(slotIDDef->pid);
            if (id && id->data == newID->data) return result::kDuplicateKey;
        }
    }
    return detail::appendStrongReference(node_, "Slots", slot.node());
}

// Creates a timeline slot, fills it and appends it to this mob. The slot ID is set before
// appendSlot(), which compares it with the IDs already in use. The output handle is assigned only
// after everything has succeeded, so a failure leaves the caller's handle as it was.
Result Mob::appendNewTimelineSlot(const Rational& editRate, const Segment& segment, uint32_t slotID,
                                  const std::u16string& name, int64_t origin, TimelineMobSlot& slot)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    Node* node = node_->store->create(*node_->store->model().findClass(TimelineMobSlot::kClassName));
    TimelineMobSlot made;
    static_cast<Object&>(made) = Object(node);
    if (const Result r = made.setEditRate(editRate); r < 0) return r;
    if (const Result r = made.setSegment(segment); r < 0) return r;
    if (const Result r = made.setSlotID(slotID); r < 0) return r;
    if (const Result r = made.setName(name); r < 0) return r;
    if (const Result r = made.setOrigin(origin); r < 0) return r;
    if (const Result r = appendSlot(made); r < 0) return r;
    slot = made;
    return result::kSuccess;
}

Result Mob::setUsageCode(const Auid& usage)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setAuid("UsageCode", usage);
}

Result CompositionMob::initialize(const std::u16string& name)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return setName(name);
}

Result SourceMob::setEssenceDescriptor(const EssenceDescriptor& descriptor)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    return detail::setStrongReference(node_, "EssenceDescription", descriptor.node());
}

// ---------------------------------------------------------------------------------------------
// Dictionary and header

namespace {

struct BuiltinDefinition {
    const char* id;
    const char* name;
    const char* description;
};

// The definitions a file can obtain by identifier; they enter its dictionary on their first lookup
// and not when the file is created.
constexpr BuiltinDefinition kDataDefinitions[] = {
    {"01030202-0100-0000-060e-2b3404010101", "DataDef_Picture", "Picture data"},
    {"01030202-0200-0000-060e-2b3404010101", "DataDef_Sound", "Sound data"},
    {"01030201-0100-0000-060e-2b3404010101", "DataDef_Timecode", "Timecode data"},
};

// Taken from the table by position, so the timecode entry must remain the third row.
const Auid kTimecodeDataDefinition = Auid::parse(kDataDefinitions[2].id);

constexpr BuiltinDefinition kContainerDefinitions[] = {
    {"4b464141-000d-4d4f-060e-2b34010101ff", "ContainerDef_AAFKLV", ""},
};

// Turns each byte into one UTF-16 unit, which is correct for the ASCII names in the tables above.
// The cast through unsigned char prevents sign extension of bytes from 0x80 upwards.
std::u16string widen(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

// Looks in the file's dictionary first and creates the definition from the built-in table only
// when it is not there, so repeated lookups return the same node and the dictionary gets no
// duplicates. An identifier found in neither place gives kNoSuchDefinition.
Result lookupDefinition(detail::Store* store, const Auid& id, const char* className, const char* setName,
                        std::span<const BuiltinDefinition> builtins, Node*& out)
{
    if (!store) return result::kNotOpen;
    Node* dictionary = store->dictionary();
    const auto* setDef = dictionary->cls->findProperty(setName);
    const auto* idDef = store->model().findClass("DefinitionObject")->findProperty("Identification");
    if (const detail::Property* set = dictionary->find(setDef->pid)) {
        for (Node* def : set->refs) {
            const detail::Property* key = def->find(idDef->pid);
            if (key && key->data.size() == 16 && std::memcmp(key->data.data(), id.bytes.data(), 16) == 0) {
                out = def;
                return result::kSuccess;
            }
        }
    }
    for (const auto& builtin : builtins) {
        if (Auid::parse(builtin.id) != id) continue;
        Node* def = store->create(*store->model().findClass(className));
        std::vector<uint8_t> bytes;
        detail::putAuid(bytes, id);
        detail::setData(def, "Identification", bytes);
        bytes.clear();
        detail::putUtf16(bytes, widen(builtin.name));
        detail::setData(def, "Name", bytes);
        bytes.clear();
        detail::putUtf16(bytes, widen(builtin.description));
        detail::setData(def, "Description", bytes);
        // The identifier was set above, before this call, because it is the key by which the
        // dictionary's collection and later weak references recognise the definition.
        if (const Result r = detail::appendStrongReference(dictionary, setName, def); r < 0) return r;
        out = def;
        return result::kSuccess;
    }
    return result::kNoSuchDefinition;
}

}  // namespace

// Fills in a complete timecode segment. A frame rate of 0 is rejected before anything is changed.
// The data definition need not be passed in, as it is for a sequence or a clip, since a timecode
// segment can have just one.
Result Timecode::initialize(int64_t length, const TimecodeValue& value)
{
    if (const Result r = checkClass(kClassName); r < 0) return r;
    if (value.fps == 0) return result::kBadParameter;
    // The Timecode data definition comes from the file's own dictionary.
    Node* dataDef = nullptr;
    if (const Result r = lookupDefinition(node_->store, kTimecodeDataDefinition, "DataDefinition", "DataDefinitions",
                                          kDataDefinitions, dataDef);
        r < 0)
        return r;
    if (const Result r = detail::setWeakReference(node_, "DataDefinition", dataDef); r < 0) return r;
    if (const Result r = setLength(length); r < 0) return r;
    if (const Result r = setInt64("Start", value.startFrame); r < 0) return r;
    if (const Result r = setUInt16("FPS", value.fps); r < 0) return r;
    return setBoolean("Drop", value.drop);
}

// The output handle is assigned only on success. The lookup may add the definition to the
// dictionary, so even this query can change the file.
Result Dictionary::lookupDataDef(const Auid& id, DataDef& out)
{
    Node* node = nullptr;
    const Result r = lookupDefinition(store_, id, "DataDefinition", "DataDefinitions", kDataDefinitions, node);
    if (r < 0) return r;
    static_cast<Object&>(out) = Object(node);
    return result::kSuccess;
}

Result Dictionary::lookupContainerDef(const Auid& id, ContainerDef& out)
{
    Node* node = nullptr;
    const Result r =
        lookupDefinition(store_, id, "ContainerDefinition", "ContainerDefinitions", kContainerDefinitions, node);
    if (r < 0) return r;
    static_cast<Object&>(out) = Object(node);
    return result::kSuccess;
}

// Finds a class in the object model by its identifier. Nothing is added to the file; the result is
// a factory bound to this store, and ClassDef::create() makes the objects.
Result Dictionary::lookupClassDef(const Auid& classId, ClassDef& out)
{
    if (!store_) return result::kNotOpen;
    const auto* def = store_->model().findClass(classId);
    if (!def) return result::kNoSuchDefinition;
    out = ClassDef(store_, def);
    return result::kSuccess;
}

// Makes an object of this class after checking that it is concrete and derives from the class the
// caller expects. The new object has no owner, so it must still be attached, for example with
// addMob() or appendSlot().
Result ClassDef::create(const char* requiredClass, detail::Node*& node) const
{
    if (!store_ || !def_) return result::kNotOpen;
    if (!def_->concrete) return result::kAbstractClass;
    const auto* required = store_->model().findClass(std::string_view(requiredClass));
    if (!required || !def_->isA(*required)) return result::kWrongClass;
    node = store_->create(*def_);
    if (def_->isA(*store_->model().findClass("Mob"))) {
        // A new mob has its identifier and its times from the start.
        const TimeStamp now = TimeStamp::nowUtc();
        detail::setData(node, "MobID", detail::encodeMobID(MobID::generate()));
        detail::setData(node, "CreationTime", detail::encodeTimeStamp(now));
        detail::setData(node, "LastModified", detail::encodeTimeStamp(now));
        // The empty slot list makes the property present even in a mob that never receives a slot.
        node->slot(*node->cls->findProperty("Slots"));
    }
    return result::kSuccess;
}

// Hands the mob over to the content storage. Adding the same mob twice gives kAlreadyAttached, and
// a mob created by another file gives kForeignObject.
Result Header::addMob(const Mob& mob)
{
    if (!store_) return result::kNotOpen;
    if (!mob) return result::kNullObject;
    if (!mob.isA(Mob::kClassName)) return result::kWrongClass;
    return detail::appendStrongReference(store_->contentStorage(), "Mobs", mob.node());
}

// ---------------------------------------------------------------------------------------------
// File

namespace {

// Going through u8string makes the library read the bytes as UTF-8; a path built from a plain
// std::string would use the system's code page on Windows and garble names outside ASCII.
std::filesystem::path pathFromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

File::File() = default;

// A file that goes out of scope while open is closed here, which also removes the staging file of
// an export that was never saved.
File::~File()
{
    if (open_) close();
}

// Checks the path, reserves a staging file and starts an empty store. The target itself is not
// touched until save(), so a file already there stays intact up to then.
Result File::openNewModify(const std::string& path, const ProductIdentification& product, std::unique_ptr<File>& out)
{
    // Releases whatever the caller's pointer held; a file that was still open is closed by this
    // before the new one starts.
    out.reset();
    if (path.empty() || path.find('\0') != std::string::npos) return result::kBadPath;
    const std::filesystem::path target = pathFromUtf8(path);
    if (!target.has_filename()) return result::kBadPath;
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) return result::kBadPath;

    // The data is staged beside the target so that a failed export neither leaves a
    // partial file nor destroys an earlier file of the same name.
    // A target whose name leaves no room for the suffix is staged under a short name
    // of its own in the same folder.
    constexpr size_t kMaxNameBytes = 255;
    // The suffix is 14 bytes long: a dot, eight hex digits and ".part". A name of 241 bytes just
    // fits into 255 with it, while one of 242 switches to the short staging name.
    const bool shortStagingName = target.filename().u8string().size() + 14 > kMaxNameBytes;
    std::filesystem::path staging;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(randomEngine()()));
        if (shortStagingName) {
            staging = target.parent_path() / ("aaf" + std::string(suffix));
        } else {
            staging = target;
            staging += suffix;
        }
        if (!std::filesystem::exists(staging, ec)) break;
    }
    {
        // Creating the empty file now reports a missing or read-only folder at once instead of
        // after the whole export has been built, and it claims the chosen name.
        std::ofstream probe(staging, std::ios::binary | std::ios::trunc);
        if (!probe) return result::kCannotCreate;
    }

    std::unique_ptr<File> file(new File());
    file->store_ = std::make_unique<detail::Store>(product);
    file->path_ = path;
    file->stagingPath_ = utf8FromPath(staging);
    file->open_ = true;
    out = std::move(file);
    return result::kSuccess;
}

Result File::getHeader(Header& header)
{
    if (!open_) return result::kNotOpen;
    // The header handle points into this file's store, so it is valid only until close().
    header = Header(store_.get());
    return result::kSuccess;
}

Result File::getDictionary(Dictionary& dictionary)
{
    if (!open_) return result::kNotOpen;
    dictionary = Dictionary(store_.get());
    return result::kSuccess;
}

// Serialises the whole store in memory, writes it to the staging file and only then renames that
// over the target. A failure while building or writing therefore leaves the target as it was. The
// file stays open afterwards and still needs close().
Result File::save()
{
    if (!open_) return result::kNotOpen;
    CompoundFileWriter writer;
    if (const Result r = stored::build(*store_, writer); r < 0) return r;
    std::string error;
    const std::filesystem::path staging = pathFromUtf8(stagingPath_);
    if (!writer.save(utf8FromPath(staging), &error)) return result::kWriteFailed;
    std::error_code ec;
    // The staging file lies in the target's own folder, so this is a rename within one folder
    // rather than a copy; it replaces an existing file of that name.
    std::filesystem::rename(staging, pathFromUtf8(path_), ec);
    if (ec) return result::kWriteFailed;
    // Set only after the rename has worked; until then close() treats the staging file as
    // discarded and deletes it.
    saved_ = true;
    return result::kSuccess;
}

// Ends the work on the file. Without a successful save the staging file is removed and an error
// from that is ignored. Dropping the store frees all nodes, which invalidates every handle
// obtained from this file; a second call returns kNotOpen.
Result File::close()
{
    if (!open_) return result::kNotOpen;
    open_ = false;
    if (!saved_) {
        std::error_code ec;
        std::filesystem::remove(pathFromUtf8(stagingPath_), ec);
    }
    store_.reset();
    return result::kSuccess;
}

}  // namespace aaf
