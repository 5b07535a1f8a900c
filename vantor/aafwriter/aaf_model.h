#pragma once
// Our AAF layer: a file being written, its header and dictionary, and handles to the
// objects of the AAF object model the composition writer builds (mobs, slots,
// sequences, source clips, fillers, timecode, essence descriptors, locators).
//
// Every operation returns a result code: 0 for success, a negative code otherwise
// (see `resultToText`). Objects live in the file that created them; a handle stays
// valid until the file is closed. Nothing reaches the disk before `File::save`.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aafwriter/aaf_object_model.h"

namespace aaf {

using Result = int32_t;

// Result codes of the layer.
namespace result {
inline constexpr Result kSuccess = 0;
inline constexpr Result kNotOpen = static_cast<int32_t>(0x80120101u);
inline constexpr Result kBadPath = static_cast<int32_t>(0x80120102u);
inline constexpr Result kCannotCreate = static_cast<int32_t>(0x80120103u);
inline constexpr Result kWriteFailed = static_cast<int32_t>(0x80120104u);
inline constexpr Result kNullObject = static_cast<int32_t>(0x80120105u);
inline constexpr Result kWrongClass = static_cast<int32_t>(0x80120106u);
inline constexpr Result kAbstractClass = static_cast<int32_t>(0x80120107u);
inline constexpr Result kNoSuchDefinition = static_cast<int32_t>(0x80120108u);
inline constexpr Result kAlreadyAttached = static_cast<int32_t>(0x80120109u);
inline constexpr Result kNotAttached = static_cast<int32_t>(0x8012010Au);
inline constexpr Result kForeignObject = static_cast<int32_t>(0x8012010Bu);
inline constexpr Result kDuplicateKey = static_cast<int32_t>(0x8012010Cu);
inline constexpr Result kNoSuchProperty = static_cast<int32_t>(0x8012010Du);
inline constexpr Result kTypeMismatch = static_cast<int32_t>(0x8012010Eu);
inline constexpr Result kRequiredPropertyMissing = static_cast<int32_t>(0x8012010Fu);
inline constexpr Result kBadParameter = static_cast<int32_t>(0x80120110u);
inline constexpr Result kNotInitialized = static_cast<int32_t>(0x80120111u);
inline constexpr Result kStorageLimit = static_cast<int32_t>(0x80120112u);
}  // namespace result

// Length in bytes of the UTF-16 text of a code, its terminating zero included.
Result resultToTextBufLen(Result code, uint32_t& bytes);
// Writes the UTF-16 text of a code into buffer (bytes long, zero-terminated).
Result resultToText(Result code, char16_t* buffer, uint32_t bytes);

// A mob identifier: a 32-byte SMPTE UMID whose material number is random.
struct MobID {
    std::array<uint8_t, 32> bytes{};

    static MobID generate();
    bool isNull() const;
    // "urn:smpte:umid:060a2b34.01010101.0101...." in eight groups of four bytes.
    std::string toString() const;
    auto operator<=>(const MobID&) const = default;
};

struct Rational {
    int32_t numerator = 0;
    int32_t denominator = 1;
};

// AAF time stamp: date and time of day, fraction in 1/250 s units kept 0 here.
struct TimeStamp {
    int16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t fraction = 0;

    static TimeStamp nowUtc();
};

struct SourceRef {
    MobID sourceID;  // all zero: the end of a source chain
    uint32_t sourceSlotID = 0;
    int64_t startTime = 0;
};

struct TimecodeValue {
    int64_t startFrame = 0;
    bool drop = false;
    uint16_t fps = 0;
};

struct ProductVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t tertiary = 0;
    uint16_t patchLevel = 0;
    uint8_t type = 0;  // 0 unknown, 1 released, 2 debug, 3 patched, 4 beta, 5 private build
};

// What the file's Identification records about the program that writes it.
struct ProductIdentification {
    std::u16string companyName;
    std::u16string productName;
    std::u16string productVersionString;
    Auid productID;
    std::optional<ProductVersion> productVersion;
    std::optional<std::u16string> platform;
};

namespace detail {
struct Node;
class Store;
}  // namespace detail

class File;
class Dictionary;

// A handle to one object of a file. A default handle is empty.
class Object {
public:
    Object() = default;
    // Wraps a node of the layer (used inside the layer).
    explicit Object(detail::Node* node) : node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }
    const model::ClassDef* classDef() const;
    bool isA(const char* className) const;

    // Property setters by property name; the value must fit the property's type.
    Result setUInt8(const char* property, uint8_t value);
    Result setUInt16(const char* property, uint16_t value);
    Result setUInt32(const char* property, uint32_t value);
    Result setInt8(const char* property, int8_t value);
    Result setInt16(const char* property, int16_t value);
    Result setInt32(const char* property, int32_t value);
    Result setInt64(const char* property, int64_t value);
    Result setBoolean(const char* property, bool value);
    // An element value of an enumeration property (FrameLayout, ColorSiting, ...).
    Result setEnum(const char* property, int64_t value);
    Result setAuid(const char* property, const Auid& value);
    Result setRational(const char* property, const Rational& value);
    Result setString(const char* property, const std::u16string& value);
    Result setInt32Array(const char* property, const std::vector<int32_t>& values);

    detail::Node* node() const { return node_; }

protected:
    Result checkClass(const char* className) const;

    detail::Node* node_ = nullptr;

    friend class Dictionary;
    friend class File;
    friend class ClassDef;
};

class DataDef : public Object {
public:
    static constexpr const char* kClassName = "DataDefinition";
};

class ContainerDef : public Object {
public:
    static constexpr const char* kClassName = "ContainerDefinition";
};

class Component : public Object {
public:
    static constexpr const char* kClassName = "Component";
    Result setLength(int64_t length);
    Result setDataDef(const DataDef& dataDef);
};

class Segment : public Component {
public:
    static constexpr const char* kClassName = "Segment";
};

class Filler : public Segment {
public:
    static constexpr const char* kClassName = "Filler";
};

class Sequence : public Segment {
public:
    static constexpr const char* kClassName = "Sequence";
    Result initialize(const DataDef& dataDef);
    // Keeps the components in order; the sequence's length grows by each one's length.
    Result appendComponent(const Component& component);
};

class SourceClip : public Segment {
public:
    static constexpr const char* kClassName = "SourceClip";
    Result initialize(const DataDef& dataDef, int64_t length, const SourceRef& ref);
};

class Timecode : public Segment {
public:
    static constexpr const char* kClassName = "Timecode";
    // Picks the Timecode data definition itself.
    Result initialize(int64_t length, const TimecodeValue& value);
};

class MobSlot : public Object {
public:
    static constexpr const char* kClassName = "MobSlot";
    Result setName(const std::u16string& name);
    Result setPhysicalNum(uint32_t number);
    Result setSegment(const Segment& segment);
    Result setSlotID(uint32_t slotID);
};

class TimelineMobSlot : public MobSlot {
public:
    static constexpr const char* kClassName = "TimelineMobSlot";
    Result initialize();
    Result setEditRate(const Rational& editRate);
    Result setOrigin(int64_t origin);
};

class Locator : public Object {
public:
    static constexpr const char* kClassName = "Locator";
    // The URL of a network locator.
    Result setPath(const std::u16string& path);
};

class EssenceDescriptor : public Object {
public:
    static constexpr const char* kClassName = "EssenceDescriptor";
    Result appendLocator(const Locator& locator);
};

class FileDescriptor : public EssenceDescriptor {
public:
    static constexpr const char* kClassName = "FileDescriptor";
    Result setSampleRate(const Rational& rate);
    Result setLength(int64_t length);
    Result setContainerFormat(const ContainerDef& container);
};

class MultipleDescriptor : public FileDescriptor {
public:
    static constexpr const char* kClassName = "MultipleDescriptor";
    Result initialize();
    Result appendFileDescriptor(const FileDescriptor& descriptor);
};

class Mob : public Object {
public:
    static constexpr const char* kClassName = "Mob";
    Result getMobID(MobID& mobID) const;
    Result setName(const std::u16string& name);
    Result appendSlot(const MobSlot& slot);
    Result appendNewTimelineSlot(const Rational& editRate, const Segment& segment, uint32_t slotID,
                                 const std::u16string& name, int64_t origin, TimelineMobSlot& slot);
    Result setUsageCode(const Auid& usage);
};

class CompositionMob : public Mob {
public:
    static constexpr const char* kClassName = "CompositionMob";
    Result initialize(const std::u16string& name);
};

class MasterMob : public Mob {
public:
    static constexpr const char* kClassName = "MasterMob";
};

class SourceMob : public Mob {
public:
    static constexpr const char* kClassName = "SourceMob";
    Result setEssenceDescriptor(const EssenceDescriptor& descriptor);
};

// A class definition of the file's dictionary; it makes new objects of its class.
class ClassDef {
public:
    ClassDef() = default;
    const model::ClassDef* definition() const { return def_; }
    template <typename T>
    Result createInstance(T& out) const;

private:
    ClassDef(detail::Store* store, const model::ClassDef* def) : store_(store), def_(def) {}
    Result create(const char* requiredClass, detail::Node*& node) const;

    detail::Store* store_ = nullptr;
    const model::ClassDef* def_ = nullptr;
    friend class Dictionary;
};

class Dictionary {
public:
    Dictionary() = default;
    explicit operator bool() const { return store_ != nullptr; }
    // Built-in definitions enter the dictionary the first time they are looked up.
    Result lookupDataDef(const Auid& id, DataDef& out);
    Result lookupContainerDef(const Auid& id, ContainerDef& out);
    Result lookupClassDef(const Auid& classId, ClassDef& out);
    template <typename T>
    Result createInstance(const Auid& classId, T& out)
    {
        ClassDef def;
        const Result r = lookupClassDef(classId, def);
        return r < 0 ? r : def.createInstance(out);
    }

private:
    explicit Dictionary(detail::Store* store) : store_(store) {}
    detail::Store* store_ = nullptr;
    friend class File;
};

class Header {
public:
    Header() = default;
    explicit operator bool() const { return store_ != nullptr; }
    // Adds the mob to the content storage; its MobID must be new to the file.
    Result addMob(const Mob& mob);

private:
    explicit Header(detail::Store* store) : store_(store) {}
    detail::Store* store_ = nullptr;
    friend class File;
};

class File {
public:
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a new file for writing at the UTF-8 path. An existing file of that name
    // is replaced only when `save` succeeds; until then the data stays in a
    // staging file beside it.
    static Result openNewModify(const std::string& path, const ProductIdentification& product,
                                std::unique_ptr<File>& out);

    Result getHeader(Header& header);
    Result getDictionary(Dictionary& dictionary);
    // Writes the whole object tree and puts it in place of the target.
    Result save();
    // Ends the file; a file that was not saved leaves nothing behind.
    Result close();
    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }

private:
    File();
    std::unique_ptr<detail::Store> store_;
    std::string path_;
    std::string stagingPath_;
    bool open_ = false;
    bool saved_ = false;
};

template <typename T>
Result ClassDef::createInstance(T& out) const
{
    detail::Node* node = nullptr;
    const Result r = create(T::kClassName, node);
    if (r < 0) return r;
    out = T();
    static_cast<Object&>(out) = Object(node);
    return result::kSuccess;
}

}  // namespace aaf
