#pragma once
// Random-access reading of a file or of bytes in memory, for the readers that
// walk binary containers (broadcast-wave chunks, ISO base media boxes).
// Reads are at absolute offsets and never move a shared position, so one
// source may serve a whole walk without seeking.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace media_bytes {

enum class ReadResult { Ok, PastEnd, Failed };

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly count bytes at offset. PastEnd when offset + count passes the size.
    virtual ReadResult readAt(uint64_t offset, void* out, size_t count) const = 0;
};

// A regular file opened read-only. Anything that is not a regular file (a FIFO,
// a device, a folder) does not open, so a reader never blocks on it.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const override { return size_; }
    ReadResult readAt(uint64_t offset, void* out, size_t count) const override;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Bytes owned by the caller; they must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    ReadResult readAt(uint64_t offset, void* out, size_t count) const override;

private:
    std::string_view bytes_;
};

inline uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t le64(const unsigned char* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }
inline uint32_t be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint64_t be64(const unsigned char* p) { return (static_cast<uint64_t>(be32(p)) << 32) | be32(p + 4); }

}  // namespace media_bytes
