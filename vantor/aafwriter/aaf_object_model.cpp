/*
 * Builds the AAF model from the built-in tables and answers lookups on it. The first call to
 * `ObjectModel::instance` runs the constructor, which parses the textual identifiers, sizes both
 * vectors, fills the types and then the classes, and links them by pointers into those vectors.
 * Once built, the model is handed out only as const, so the pointers stay valid. A malformed
 * identifier, or one that names no table row, raises an exception from the constructor.
 */
#include "aafwriter/aaf_object_model.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace aaf {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Auid Auid::parse(std::string_view text)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    // Groups of 8-4-4-4-12 hex digits: Data1, Data2, Data3, then Data4 as written.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw std::invalid_argument("bad AUID text");
    std::array<uint8_t, 16> written{};
    size_t out = 0;
    // Takes two hex digits per round and steps over dashes. A dash in the middle of a pair has no
    // hex value and raises the exception.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-') continue;
        const int hi = hexValue(text[i]);
        const int lo = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || out >= 16) throw std::invalid_argument("bad AUID text");
        written[out++] = static_cast<uint8_t>(hi * 16 + lo);
        ++i;
    }
    Auid id;
    // Data1..Data3 are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // Text "0d010102" is read as 0d 01 01 02 and stored as 02 01 01 0d, while Data4 keeps its
    // written order.
    for (int i = 0; i < 16; ++i) id.bytes[i] = written[order[i]];
    return id;
}

std::string Auid::toString() const
{
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[3],
                  bytes[2], bytes[1], bytes[0], bytes[5], bytes[4], bytes[7], bytes[6], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

bool Auid::isNull() const
{
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}

namespace model {

// Adds up nested types: Rational is 4 + 4 = 8 bytes, and TimeStamp is a 4-byte date plus a 4-byte
// time. One variable-size member makes the whole record report 0.
uint32_t TypeDef::storedSize() const
{
    const TypeDef& t = resolved();
    switch (t.kind) {
    case TypeKind::Integer:
        return t.size;
    case TypeKind::Character:
        return 2;
    case TypeKind::Enumeration:
        return t.element ? t.element->storedSize() : 0;
    case TypeKind::ExtendibleEnumeration:
        return 16;
    case TypeKind::Record: {
        uint32_t total = 0;
        for (const TypeDef* m : t.members) {
            const uint32_t s = m ? m->storedSize() : 0;
            if (s == 0) return 0;
            total += s;
        }
        return total;
    }
    case TypeKind::FixedArray:
        return t.element ? t.size * t.element->storedSize() : 0;
    default:
        return 0;
    }
}

const TypeDef& TypeDef::resolved() const
{
    // aafLengthType, for example, ends at aafInt64, so both are sized as 8 bytes.
    const TypeDef* t = this;
    while (t->kind == TypeKind::Rename && t->element) t = t->element;
    return *t;
}

// Compares addresses, not identifiers, so both definitions must come from the same model. A class
// counts as its own kind.
bool ClassDef::isA(const ClassDef& other) const
{
    for (const ClassDef* c = this; c; c = c->parent)
        if (c == &other) return true;
    return false;
}

// Starts at the class itself, so a property declared nearer hides one of the same name further up.
// Gives null when the chain ends.
const PropertyDef* ClassDef::findProperty(std::string_view propertyName) const
{
    for (const ClassDef* c = this; c; c = c->parent)
        for (const auto& p : c->properties)
            if (p.name == propertyName) return &p;
    return nullptr;
}

const PropertyDef* ClassDef::findProperty(uint16_t pid) const
{
    for (const ClassDef* c = this; c; c = c->parent)
        for (const auto& p : c->properties)
            if (p.pid == pid) return &p;
    return nullptr;
}

const PropertyDef* ClassDef::uniqueProperty() const
{
    for (const ClassDef* c = this; c; c = c->parent)
        for (const auto& p : c->properties)
            if (p.unique) return &p;
    return nullptr;
}

// A static local is built once even with concurrent first calls. If the constructor throws, the
// next call tries again.
const ObjectModel& ObjectModel::instance()
{
    static const ObjectModel model;
    return model;
}

ObjectModel::ObjectModel()
{
    const auto classSpecs = builtinClasses();
    const auto typeSpecs = builtinTypes();
    // Sizes are fixed before any pointer into the vectors is taken.
    classes_.resize(classSpecs.size());
    types_.resize(typeSpecs.size());

    std::map<Auid, size_t> classIndex, typeIndex;
    for (size_t i = 0; i < classSpecs.size(); ++i) classIndex[Auid::parse(classSpecs[i].id)] = i;
    for (size_t i = 0; i < typeSpecs.size(); ++i) typeIndex[Auid::parse(typeSpecs[i].id)] = i;
    auto classAt = [&](const char* id) -> const ClassDef* {
        auto it = classIndex.find(Auid::parse(id));
        if (it == classIndex.end()) throw std::logic_error(std::string("AAF model: unknown class ") + id);
        // The element may not be filled yet. Only its address is taken, which lets rows refer to
        // later rows.
        return &classes_[it->second];
    };
    auto typeAt = [&](const char* id) -> const TypeDef* {
        auto it = typeIndex.find(Auid::parse(id));
        if (it == typeIndex.end()) throw std::logic_error(std::string("AAF model: unknown type ") + id);
        return &types_[it->second];
    };

    for (size_t i = 0; i < typeSpecs.size(); ++i) {
        const TypeSpec& s = typeSpecs[i];
        TypeDef& t = types_[i];
        t.kind = s.kind;
        t.name = s.name;
        t.id = Auid::parse(s.id);
        t.size = s.size;
        t.isSigned = s.isSigned;
        if (s.target) {
            if (s.kind == TypeKind::StrongReference || s.kind == TypeKind::WeakReference)
                t.referencedClass = classAt(s.target);
            else
                t.element = typeAt(s.target);
        }
        // One count covers every array the row supplies, so each non-null array needs at least
        // that many entries. The kind decides whether the ids are member types to link or plain
        // identifiers.
        for (size_t k = 0; k < s.count; ++k) {
            if (s.names) t.names.emplace_back(s.names[k]);
            if (s.values) t.values.push_back(s.values[k]);
            if (s.ids) {
                if (s.kind == TypeKind::Record)
                    t.members.push_back(typeAt(s.ids[k]));
                else
                    t.ids.push_back(Auid::parse(s.ids[k]));
            }
        }
    }
    for (size_t i = 0; i < classSpecs.size(); ++i) {
        const ClassSpec& s = classSpecs[i];
        ClassDef& c = classes_[i];
        c.name = s.name;
        c.id = Auid::parse(s.id);
        const ClassDef* parent = classAt(s.parent);
        // A root row names itself as parent. Turning that into null is what ends the ancestor
        // loops above.
        c.parent = parent == &c ? nullptr : parent;
        c.concrete = s.concrete;
        for (size_t k = 0; k < s.propertyCount; ++k) {
            const PropertySpec& p = s.properties[k];
            PropertyDef def;
            def.name = p.name;
            def.id = Auid::parse(p.id);
            def.pid = p.pid;
            def.type = typeAt(p.type);
            def.optional = p.optional;
            def.unique = p.unique;
            // This address holds because the class vector is not resized after this point.
            def.owner = &c;
            c.properties.push_back(std::move(def));
        }
    }
    for (const auto& c : classes_) {
        classesByName_[c.name] = &c;
        classesById_[c.id] = &c;
    }
}

const ClassDef* ObjectModel::findClass(const Auid& id) const
{
    auto it = classesById_.find(id);
    return it == classesById_.end() ? nullptr : it->second;
}

const ClassDef* ObjectModel::findClass(std::string_view name) const
{
    auto it = classesByName_.find(name);
    return it == classesByName_.end() ? nullptr : it->second;
}

const TypeDef* ObjectModel::findType(const Auid& id) const
{
    // Types have no index, so this is a linear scan.
    for (const auto& t : types_)
        if (t.id == id) return &t;
    return nullptr;
}

const TypeDef* ObjectModel::findType(std::string_view name) const
{
    for (const auto& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

// The same identifier opens the weak-reference target paths that lead into the meta dictionary;
// the header's identifier opens the others.
Auid rootMetaDictionaryPropertyId() { return Auid::parse("0d010301-0101-0100-060e-2b3401010102"); }
Auid rootHeaderPropertyId() { return Auid::parse("0d010301-0102-0100-060e-2b3401010102"); }
Auid rootClassId() { return Auid::parse("b3b398a5-1c90-11d4-8053-080036210804"); }

}  // namespace model
}  // namespace aaf
