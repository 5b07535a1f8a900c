/*
 * Builds a tree of storages and streams in memory and turns it into the bytes of a compound file
 * in one pass. Adding an entry checks its name against the parent, then appends it to one flat
 * vector whose indices serve as handles and later as directory entry numbers. Serializing sorts
 * siblings into trees, packs small streams together, sizes the allocation tables, and only then
 * fills a buffer at the sector numbers already fixed. Saving serializes first and touches the disk
 * afterwards.
 */
#include "aafwriter/compound_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace aaf {

namespace {

constexpr uint32_t kSectorSize = 4096;
constexpr uint32_t kMiniSectorSize = 64;
// Decides where a stream lives: 4095 bytes go to the mini stream, 4096 to whole sectors. The
// packing, counting, chaining and copying passes must all apply this same test, or start sectors
// and data would disagree.
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kDirEntriesPerSector = kSectorSize / 128;
// The header has room for this many FAT sector numbers; further ones spill into DIFAT sectors.
constexpr uint32_t kHeaderDifatSlots = 109;

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// The put helpers store little-endian values and never grow the buffer, so the caller must have
// sized it already.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

char16_t upper(char16_t c)
{
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - (u'a' - u'A'));
    // Covers the Latin-1 lower-case letters. 0xF7 is the division sign and has no capital, and
    // 0xFF is left out because its capital is not 0x20 below it.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string upperName(const std::u16string& name)
{
    std::u16string key(name);
    for (auto& c : key) c = upper(c);
    return key;
}

uint32_t sectorsFor(uint64_t bytes, uint32_t unit)
{
    // Rounds up: 4097 bytes in 4096-byte units give 2, and 0 bytes give 0, so empty content takes
    // no sector.
    return static_cast<uint32_t>((bytes + unit - 1) / unit);
}

}  // namespace

bool compoundNameLess(const std::u16string& a, const std::u16string& b)
{
    // Length outranks spelling, so "Z" sorts before "AA".
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t ca = upper(a[i]);
        const char16_t cb = upper(b[i]);
        if (ca != cb) return ca < cb;
    }
    // Names equal apart from case compare as not less either way, which keeps this a strict
    // ordering as std::sort requires.
    return false;
}

CompoundFileWriter::CompoundFileWriter()
{
    // The root must be entry 0, because root() returns that handle and the directory is written in
    // vector order.
    Entry rootEntry;
    rootEntry.name = u"Root Entry";
    rootEntry.type = 5;
    entries_.push_back(std::move(rootEntry));
}

// Runs before anything is appended, so a refused name or parent throws and leaves the tree
// unchanged.
void CompoundFileWriter::checkName(Handle parent, const std::u16string& name) const
{
    if (parent < 0 || static_cast<size_t>(parent) >= entries_.size() || entries_[parent].type == 2)
        throw std::invalid_argument("compound file: no such storage");
    // With its terminator a 31-unit name takes 64 bytes, exactly the space before the length field
    // at 0x40 of a directory entry.
    if (name.empty() || name.size() > 31) throw std::invalid_argument("compound file: bad entry name");
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!') throw std::invalid_argument("compound file: bad entry name");
    // Keys are upper-cased, so names differing only in case count as duplicates, matching the sort
    // order, which could not tell them apart.
    if (entries_[parent].childKeys.count(upperName(name)))
        throw std::invalid_argument("compound file: duplicate entry name");
}

void CompoundFileWriter::setClassId(Handle storage, const ClassId& clsid)
{
    entries_.at(storage).clsid = clsid;
}

CompoundFileWriter::Handle CompoundFileWriter::addStorage(Handle parent, const std::u16string& name, const ClassId& clsid)
{
    checkName(parent, name);
    Entry e;
    e.name = name;
    e.type = 1;
    e.clsid = clsid;
    entries_.push_back(std::move(e));
    const auto id = static_cast<Handle>(entries_.size() - 1);
    // The parent is looked up by index again because push_back may have moved the entries.
    entries_[parent].children.push_back(id);
    entries_[parent].childKeys.insert(upperName(name));
    return id;
}

void CompoundFileWriter::addStream(Handle parent, const std::u16string& name, std::vector<uint8_t> data)
{
    checkName(parent, name);
    Entry e;
    e.name = name;
    e.type = 2;
    e.data = std::move(data);
    entries_.push_back(std::move(e));
    entries_[parent].children.push_back(static_cast<int32_t>(entries_.size() - 1));
    entries_[parent].childKeys.insert(upperName(name));
}

std::vector<uint8_t> CompoundFileWriter::serialize() const
{
    const uint32_t entryCount = static_cast<uint32_t>(entries_.size());

    // Sibling trees: each storage's children, sorted, form a balanced binary tree that
    // is a valid red-black tree. Splitting at the middle leaves every empty subtree at
    // one of two depths; when the tree is not perfect its deepest level is coloured red
    // and all other nodes black, so every path holds the same number of black nodes.
    std::vector<uint32_t> left(entryCount, kNoStream), right(entryCount, kNoStream), child(entryCount, kNoStream);
    std::vector<uint8_t> colour(entryCount, 1);  // 1 black, 0 red
    std::vector<uint32_t> level(entryCount, 0);
    std::function<uint32_t(std::vector<int32_t>&, size_t, size_t, uint32_t)> build =
        [&](std::vector<int32_t>& sorted, size_t lo, size_t hi, uint32_t depth) -> uint32_t {
        if (lo >= hi) return kNoStream;
        // Five sorted children give node 2 at the top, 1 and 4 below it, and 0 and 3 on the
        // deepest level; those last two become red.
        const size_t mid = lo + (hi - lo) / 2;
        const auto node = static_cast<uint32_t>(sorted[mid]);
        level[node] = depth;
        left[node] = build(sorted, lo, mid, depth + 1);
        right[node] = build(sorted, mid + 1, hi, depth + 1);
        return node;
    };
    for (uint32_t i = 0; i < entryCount; ++i) {
        if (entries_[i].type == 2) continue;
        auto sorted = entries_[i].children;
        std::sort(sorted.begin(), sorted.end(),
                  [&](int32_t a, int32_t b) { return compoundNameLess(entries_[a].name, entries_[b].name); });
        child[i] = build(sorted, 0, sorted.size(), 0);
        const size_t n = sorted.size();
        // n + 1 is a power of two only for a perfect tree, such as n = 3 or 7, where every path
        // already has equal length.
        if (n == 0 || ((n + 1) & n) == 0) continue;  // empty or perfect: all black
        uint32_t deepest = 0;
        for (int32_t node : sorted) deepest = std::max(deepest, level[node]);
        for (int32_t node : sorted)
            if (level[node] == deepest) colour[node] = 0;
    }

    // Small streams go into the mini stream, large ones into sectors of their own.
    std::vector<uint32_t> startSector(entryCount, kEndOfChain);
    std::vector<uint8_t> miniStream;
    std::vector<uint32_t> miniFat;
    for (uint32_t i = 0; i < entryCount; ++i) {
        const auto& e = entries_[i];
        if (e.type != 2 || e.data.empty() || e.data.size() >= kMiniStreamCutoff) continue;
        const uint32_t first = static_cast<uint32_t>(miniFat.size());
        const uint32_t count = sectorsFor(e.data.size(), kMiniSectorSize);
        // Each entry names the next mini sector. A 130-byte stream starting at 5 takes three: 5
        // points to 6, 6 to 7, and 7 ends the chain.
        for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        startSector[i] = first;
        miniStream.insert(miniStream.end(), e.data.begin(), e.data.end());
        // Pads to a whole mini sector, so the next stream begins where its mini FAT index says.
        miniStream.resize(static_cast<size_t>(miniFat.size()) * kMiniSectorSize, 0);
    }

    // Sector plan: [directory][mini FAT][mini stream][large streams][FAT][DIFAT]
    const uint32_t dirSectors = sectorsFor(entryCount, kDirEntriesPerSector);
    const uint32_t miniFatSectors = sectorsFor(static_cast<uint64_t>(miniFat.size()) * 4, kSectorSize);
    const uint32_t miniStreamSectors = sectorsFor(miniStream.size(), kSectorSize);
    uint32_t dataSectors = 0;
    for (const auto& e : entries_)
        if (e.type == 2 && e.data.size() >= kMiniStreamCutoff) dataSectors += sectorsFor(e.data.size(), kSectorSize);
    const uint32_t contentSectors = dirSectors + miniFatSectors + miniStreamSectors + dataSectors;

    uint32_t fatSectors = 0, difatSectors = 0;
    // The tables describe their own sectors too, so adding them can require more. With 1024
    // content sectors the first pass asks for 1 FAT sector, the second sees 1025 sectors and asks
    // for 2, and the third confirms 2.
    for (;;) {
        const uint32_t total = contentSectors + fatSectors + difatSectors;
        const uint32_t needFat = sectorsFor(total, kEntriesPerSector);
        const uint32_t needDifat =
            needFat > kHeaderDifatSlots ? sectorsFor(needFat - kHeaderDifatSlots, kEntriesPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t totalSectors = contentSectors + fatSectors + difatSectors;

    std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * kEntriesPerSector, kFreeSect);
    uint32_t next = 0;
    // Hands out consecutive sectors and links them, so later code can copy a whole stream from its
    // first sector. The calls below must follow the order of the sector plan.
    auto chain = [&](uint32_t count) -> uint32_t {
        if (count == 0) return kEndOfChain;
        const uint32_t first = next;
        for (uint32_t k = 0; k < count; ++k) fat[next + k] = (k + 1 < count) ? next + k + 1 : kEndOfChain;
        next += count;
        return first;
    };
    const uint32_t dirStart = chain(dirSectors);
    const uint32_t miniFatStart = chain(miniFatSectors);
    const uint32_t miniStreamStart = chain(miniStreamSectors);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const auto& e = entries_[i];
        if (e.type == 2 && e.data.size() >= kMiniStreamCutoff)
            startSector[i] = chain(sectorsFor(e.data.size(), kSectorSize));
    }
    // FAT and DIFAT sectors are marked by kind, not chained. They are consecutive, so the k-th FAT
    // sector is simply fatStart + k.
    const uint32_t fatStart = next;
    for (uint32_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSect;
    const uint32_t difatStart = difatSectors ? next : kEndOfChain;
    for (uint32_t k = 0; k < difatSectors; ++k) fat[next++] = kDifSect;

    // One extra sector holds the header. The zero fill also supplies the padding and every field
    // that is not written explicitly below.
    std::vector<uint8_t> out(static_cast<size_t>(totalSectors + 1) * kSectorSize, 0);
    // Sector 0 starts after the header, which occupies a full 4096 bytes, hence the + 1.
    auto sectorOffset = [](uint32_t sector) { return static_cast<size_t>(sector + 1) * kSectorSize; };

    // Header.
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), signature, 8);
    put16(out, 0x18, 0x003E);
    put16(out, 0x1A, 0x0004);
    put16(out, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 12 for 4096 bytes here and 6 for 64-byte mini
    // sectors next. They must agree with the constants above.
    put16(out, 0x1E, 12);
    put16(out, 0x20, 6);
    put32(out, 0x28, dirSectors);
    put32(out, 0x2C, fatSectors);
    put32(out, 0x30, dirStart);
    put32(out, 0x38, kMiniStreamCutoff);
    put32(out, 0x3C, miniFatSectors ? miniFatStart : kEndOfChain);
    put32(out, 0x40, miniFatSectors);
    put32(out, 0x44, difatStart);
    put32(out, 0x48, difatSectors);
    for (uint32_t k = 0; k < kHeaderDifatSlots; ++k)
        put32(out, 0x4C + 4 * k, k < fatSectors ? fatStart + k : kFreeSect);
    // DIFAT sectors: the FAT sector numbers past the header's 109, each sector ending with the next one.
    for (uint32_t d = 0; d < difatSectors; ++d) {
        const size_t base = sectorOffset(difatStart + d);
        for (uint32_t k = 0; k < kEntriesPerSector - 1; ++k) {
            // Each DIFAT sector lists 1023 FAT sectors and keeps its last slot for the link, so
            // the second one starts at index 109 + 1023 = 1132.
            const uint32_t fatIndex = kHeaderDifatSlots + d * (kEntriesPerSector - 1) + k;
            put32(out, base + 4 * k, fatIndex < fatSectors ? fatStart + fatIndex : kFreeSect);
        }
        put32(out, base + 4 * (kEntriesPerSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }

    // FAT.
    for (uint32_t k = 0; k < fat.size(); ++k) put32(out, sectorOffset(fatStart) + 4 * k, fat[k]);

    // Directory.
    for (uint32_t i = 0; i < dirSectors * kDirEntriesPerSector; ++i) {
        const size_t base = sectorOffset(dirStart) + static_cast<size_t>(i) * 128;
        // Unused slots in the last directory sector stay zero apart from their links, since 0
        // would be a valid entry number.
        if (i >= entryCount) {
            put32(out, base + 0x44, kNoStream);
            put32(out, base + 0x48, kNoStream);
            put32(out, base + 0x4C, kNoStream);
            continue;
        }
        const auto& e = entries_[i];
        for (size_t c = 0; c < e.name.size(); ++c) put16(out, base + 2 * c, static_cast<uint16_t>(e.name[c]));
        // Length in bytes including the terminator: "Root Entry" has 10 units and gives 22.
        put16(out, base + 0x40, static_cast<uint16_t>((e.name.size() + 1) * 2));
        out[base + 0x42] = e.type;
        out[base + 0x43] = colour[i];
        put32(out, base + 0x44, left[i]);
        put32(out, base + 0x48, right[i]);
        put32(out, base + 0x4C, child[i]);
        if (e.type != 2) std::memcpy(&out[base + 0x50], e.clsid.data(), 16);
        if (e.type == 1) {
            put64(out, base + 0x64, filetime_);
            put64(out, base + 0x6C, filetime_);
        }
        // The root entry carries the mini stream's start and length, through which small streams
        // are found.
        if (e.type == 5) {
            put32(out, base + 0x74, miniStream.empty() ? kEndOfChain : miniStreamStart);
            put64(out, base + 0x78, miniStream.size());
        } else if (e.type == 2) {
            // For a small stream this is a mini sector number, for a large one an ordinary sector
            // number; the reader tells them apart by the size.
            put32(out, base + 0x74, e.data.empty() ? kEndOfChain : startSector[i]);
            put64(out, base + 0x78, e.data.size());
        } else {
            put32(out, base + 0x74, 0);
        }
    }

    // Mini FAT, padded with free entries.
    for (uint32_t k = 0; k < miniFatSectors * kEntriesPerSector; ++k)
        put32(out, sectorOffset(miniFatStart) + 4 * k, k < miniFat.size() ? miniFat[k] : kFreeSect);

    // Mini stream and large streams.
    if (!miniStream.empty()) std::memcpy(&out[sectorOffset(miniStreamStart)], miniStream.data(), miniStream.size());
    for (uint32_t i = 0; i < entryCount; ++i) {
        const auto& e = entries_[i];
        if (e.type == 2 && e.data.size() >= kMiniStreamCutoff)
            std::memcpy(&out[sectorOffset(startSector[i])], e.data.data(), e.data.size());
    }
    return out;
}

bool CompoundFileWriter::save(const std::string& path, std::string* error) const
{
    // Serialized before the file is opened, so a failure here leaves an existing file at the path
    // untouched.
    std::vector<uint8_t> bytes;
    try {
        bytes = serialize();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered data, so the check after it also catches errors that appear only
    // then, such as a full disk. The incomplete file is then removed.
    file.close();
    if (!file) {
        if (error) *error = "cannot write " + path;
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace aaf
