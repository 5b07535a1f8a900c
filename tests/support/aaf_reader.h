#pragma once
// A reader of AAF files for the tests, independent of the writer: libgsf opens the
// compound file, and this code decodes the stored format (properties streams,
// strong-reference vectors and sets with their index streams, weak references
// through the "referenced properties" table) into a tree of objects whose classes
// and property names come from the file's own meta dictionary.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace aaf_test {

struct Rational {
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool operator==(const Rational&) const = default;
};

using Bytes = std::vector<uint8_t>;

// An identifier as text: lower-case AUID form, e.g. "0d010101-0101-3500-060e-2b3402060101".
std::string auidText(const uint8_t* bytes);

class StoredObject {
public:
    struct WeakKey {
        uint16_t tag = 0;
        uint16_t keyPid = 0;
        Bytes key;
        const StoredObject* target = nullptr;  // resolved, or null
    };
    struct Property {
        uint16_t pid = 0;
        uint16_t form = 0;
        std::string name;  // from the meta dictionary, empty when unknown
        Bytes data;
        std::vector<StoredObject*> objects;  // strong references, in order
        std::vector<WeakKey> weak;           // weak references, in order
    };

    std::string storagePath;
    std::string classId;
    std::string className;  // from the meta dictionary
    std::vector<Property> properties;

    const Property* property(std::string_view name) const;
    bool has(std::string_view name) const { return property(name) != nullptr; }
    // Typed readers; a missing or ill-sized property raises std::runtime_error.
    uint8_t u8(std::string_view name) const;
    uint16_t u16(std::string_view name) const;
    uint32_t u32(std::string_view name) const;
    int8_t i8(std::string_view name) const;
    int32_t i32(std::string_view name) const;
    int64_t i64(std::string_view name) const;
    Rational rational(std::string_view name) const;
    std::string string(std::string_view name) const;  // UTF-16 to UTF-8
    std::string auid(std::string_view name) const;
    Bytes raw(std::string_view name) const;
    std::string mobID(std::string_view name) const;  // 64 hex digits
    std::vector<int32_t> i32Array(std::string_view name) const;

    const StoredObject* child(std::string_view name) const;
    std::vector<const StoredObject*> children(std::string_view name) const;
    const StoredObject* target(std::string_view name) const;
};

class AafFile {
public:
    // Nothing when the file cannot be read; the reason in error.
    static std::unique_ptr<AafFile> open(const std::string& path, std::string* error);

    const StoredObject& root() const { return *root_; }
    const StoredObject& header() const { return *header_; }
    const StoredObject& metaDictionary() const { return *metaDictionary_; }
    std::vector<const StoredObject*> mobs() const;
    const StoredObject* mob(const std::string& mobIDHex) const;

    // Everything that does not hold together: unknown classes or properties, required
    // properties missing, set keys that do not match, weak references that do not resolve.
    const std::vector<std::string>& problems() const { return problems_; }
    // Class name is, or derives from, `className` (by the file's meta dictionary).
    bool isA(const StoredObject& object, std::string_view className) const;
    // A readable dump of the object tree below the header.
    std::string dump() const;

    uint32_t sectorShift() const { return sectorShift_; }

private:
    AafFile() = default;
    struct ClassInfo {
        std::string name;
        std::string parent;
        struct Prop {
            std::string name;
            bool optional = true;
        };
        std::map<uint16_t, Prop> properties;
    };
    void nameObjects();
    void resolveWeak(StoredObject& object);
    const ClassInfo* classInfo(const std::string& id) const;

    std::deque<StoredObject> objects_;
    StoredObject* root_ = nullptr;
    StoredObject* header_ = nullptr;
    StoredObject* metaDictionary_ = nullptr;
    std::vector<std::vector<uint16_t>> paths_;
    std::map<std::string, ClassInfo> classes_;
    std::vector<std::string> problems_;
    uint32_t sectorShift_ = 0;

    friend class Loader;
};

}  // namespace aaf_test
