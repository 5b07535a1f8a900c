#pragma once
// A writer of compound files (structured storage, version 4 with 4096-byte
// sectors): a tree of storages, each with a class id, holding named streams.
// AAF files are stored this way.

#include <array>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

namespace aaf {

using ClassId = std::array<uint8_t, 16>;

class CompoundFileWriter {
public:
    using Handle = int32_t;  // a storage of the tree; 0 is the root

    CompoundFileWriter();

    Handle root() const { return 0; }
    void setClassId(Handle storage, const ClassId& clsid);
    // Names are at most 31 UTF-16 code units and unique among their siblings.
    Handle addStorage(Handle parent, const std::u16string& name, const ClassId& clsid = {});
    void addStream(Handle parent, const std::u16string& name, std::vector<uint8_t> data);
    // Creation and modification time of every storage, as a Windows FILETIME (100 ns since 1601).
    void setTimestamp(uint64_t filetime) { filetime_ = filetime; }

    // Writes the whole file; false with a message when it cannot be written.
    bool save(const std::string& path, std::string* error) const;
    std::vector<uint8_t> serialize() const;

private:
    struct Entry {
        std::u16string name;
        uint8_t type = 0;  // 1 storage, 2 stream, 5 root
        ClassId clsid{};
        std::vector<uint8_t> data;
        std::vector<int32_t> children;
        std::set<std::u16string> childKeys;  // upper-cased names, to refuse duplicates quickly
    };
    std::vector<Entry> entries_;
    uint64_t filetime_ = 0;

    void checkName(Handle parent, const std::u16string& name) const;
};

// Orders sibling names the way compound files require: shorter names first, then by
// the upper-cased code units.
bool compoundNameLess(const std::u16string& a, const std::u16string& b);

}  // namespace aaf
