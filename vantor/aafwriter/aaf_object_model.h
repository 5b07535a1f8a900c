#pragma once
// The AAF object model as data: the built-in class, property and type definitions
// that our AAF files use and carry in their meta dictionary, with lookups by
// identifier and by name.

#include <array>
#include <compare>
#include <functional>
#include <map>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aaf {

// A 16-byte AAF identifier kept in its stored order: Data1 (32 bits), Data2 and
// Data3 (16 bits each) little-endian, then the eight bytes of Data4.
struct Auid {
    std::array<uint8_t, 16> bytes{};

    // "0d010101-0101-2f00-060e-2b3402060101", with or without braces; raises
    // std::invalid_argument for anything else.
    static Auid parse(std::string_view text);
    std::string toString() const;  // lower-case text without braces
    bool isNull() const;
    auto operator<=>(const Auid&) const = default;
};

namespace model {

enum class TypeKind {
    Integer,
    Character,
    String,
    Record,
    Enumeration,
    ExtendibleEnumeration,
    FixedArray,
    VariableArray,
    Set,
    Rename,
    StrongReference,
    WeakReference,
    Stream,
    Indirect,
    Opaque,
};

// Rows of the built-in tables (texts are identifiers in AUID form).
struct PropertySpec {
    const char* name;
    const char* id;
    uint16_t pid;
    const char* type;
    bool optional;
    bool unique;
};

struct ClassSpec {
    const char* name;
    const char* id;
    const char* parent;  // the class itself for a root class
    bool concrete;
    const PropertySpec* properties;
    size_t propertyCount;
};

struct TypeSpec {
    TypeKind kind;
    const char* name;
    const char* id;
    const char* target;  // element, renamed or member-less target type; referenced class for references
    uint32_t size;       // integer size in bytes, or the element count of a fixed array
    bool isSigned;
    const char* const* names;    // enumeration element or record member names
    const int64_t* values;       // enumeration values
    const char* const* ids;      // extendible enumeration values, record member types, weak-reference target path
    size_t count;                // entries in names (or ids for a weak reference)
};

std::span<const ClassSpec> builtinClasses();
std::span<const TypeSpec> builtinTypes();

// Resolved forms of the tables, built once.
struct TypeDef;
struct ClassDef;

struct PropertyDef {
    std::string name;
    Auid id;
    uint16_t pid = 0;
    const TypeDef* type = nullptr;
    bool optional = false;
    bool unique = false;
    const ClassDef* owner = nullptr;
};

struct TypeDef {
    TypeKind kind = TypeKind::Integer;
    std::string name;
    Auid id;
    const TypeDef* element = nullptr;          // element, renamed type, enumeration element type
    const ClassDef* referencedClass = nullptr;  // strong and weak references
    uint32_t size = 0;                         // integer bytes / fixed array count
    bool isSigned = false;
    std::vector<std::string> names;
    std::vector<int64_t> values;
    std::vector<Auid> ids;                      // extendible enumeration values, weak target path
    std::vector<const TypeDef*> members;        // record members

    // Bytes of one stored value for fixed-size types, 0 for variable ones.
    uint32_t storedSize() const;
    // Through renames to the type that decides the stored form.
    const TypeDef& resolved() const;
};

struct ClassDef {
    std::string name;
    Auid id;
    const ClassDef* parent = nullptr;  // null for a root class
    bool concrete = false;
    std::vector<PropertyDef> properties;

    bool isA(const ClassDef& other) const;
    // Searches this class and its ancestors.
    const PropertyDef* findProperty(std::string_view propertyName) const;
    const PropertyDef* findProperty(uint16_t pid) const;
    // The property marked as unique identifier in this class or an ancestor.
    const PropertyDef* uniqueProperty() const;
};

class ObjectModel {
public:
    static const ObjectModel& instance();

    const ClassDef* findClass(const Auid& id) const;
    const ClassDef* findClass(std::string_view name) const;
    const TypeDef* findType(const Auid& id) const;
    const TypeDef* findType(std::string_view name) const;
    const std::vector<ClassDef>& classes() const { return classes_; }
    const std::vector<TypeDef>& types() const { return types_; }

private:
    ObjectModel();
    std::vector<ClassDef> classes_;
    std::vector<TypeDef> types_;
    std::map<std::string, const ClassDef*, std::less<>> classesByName_;
    std::map<Auid, const ClassDef*> classesById_;
};

// The property of the root object that holds the meta dictionary (pid 1) and the header (pid 2).
inline constexpr uint16_t kRootMetaDictionaryPid = 0x0001;
inline constexpr uint16_t kRootHeaderPid = 0x0002;
Auid rootMetaDictionaryPropertyId();
Auid rootHeaderPropertyId();
// Class id of the root storage of every AAF file.
Auid rootClassId();

}  // namespace model
}  // namespace aaf
