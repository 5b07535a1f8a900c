/*
 * Turns a RIFF or RF64 WAVE source into the timecode of its first sample. readBwfTimecode guards
 * readInto, which checks the 12-byte signature, lets walkChunks gather the chunk facts in one pass
 * and only then settles the rate, since fmt, bext, iXML and data may come in any order. WalkState
 * carries what one chunk needs from an earlier one, above all the ds64 sizes, which must precede
 * the chunks that rely on them. Structural problems travel as StructureError up to
 * readBwfTimecode, so the helpers need no error returns and the result keeps the fields filled
 * before the failure.
 */
#include "define/bwf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "define/exact_time.h"
#include "define/frame_rate.h"
#include "define/timecode.h"

namespace {

using media_bytes::ByteSource;
using media_bytes::le16;
using media_bytes::le32;
using media_bytes::le64;
using media_bytes::ReadResult;

// In RF64 a 32-bit chunk size of this value says that the real 64-bit size stands in the ds64
// chunk.
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr uint64_t kMinBextSize = 602;
// Covers just what readBext uses: the description in bytes 0 to 255 and the 8-byte time reference
// at 338, so 338 + 8 = 346.
constexpr size_t kBextReadSize = 346;
constexpr uint64_t kMinFmtSize = 16;
constexpr uint64_t kMinDs64Size = 28;
constexpr uint64_t kMaxIxmlSize = 8388608;  // 8 MiB
// Caps the table at 699050 * 12 = 8388600 bytes, just under 8 MiB, so that a count in the file
// cannot ask for a huge allocation.
constexpr uint64_t kMaxDs64Entries = 699050;
constexpr uint64_t kInt64Max = static_cast<uint64_t>(INT64_MAX);

// A structural problem of the file; its text is the status word.
struct StructureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const char* status) { throw StructureError(status); }

// Either fills out completely or throws through fail, so callers use the buffer without testing
// anything.
void readExact(const ByteSource& source, uint64_t offset, void* out, size_t count)
{
    switch (source.readAt(offset, out, count)) {
    case ReadResult::Ok: return;
    case ReadResult::PastEnd: fail("truncated_chunk");
    case ReadResult::Failed: fail("io_error");
    }
}

// Compares the fractions as stored, without reducing them. Drop-frame and non-drop at the same
// speed count as different, because they label the same frame differently.
bool sameRate(const TimecodeRate& a, const TimecodeRate& b)
{
    return a.num == b.num && a.den == b.den && a.isDF == b.isDF;
}

// Changes only A to Z, so the outcome does not depend on the locale and bytes above 127 pass
// through unchanged.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Expects a key already trimmed and lower-cased, as parseBextSpeed passes it; "sSPEED" itself
// would not match.
bool isSpeedKey(const std::string& key)
{
    return key == "aspeed" || key == "sspeed" || key == "speed" || key == "zspeed" || key == "dframerate";
}

// What the chunk walk collected besides the fields of the result.
struct WalkState {
    bool rf64 = false;
    bool haveDs64 = false;
    bool haveFmt = false;
    bool haveBext = false;
    bool haveIxml = false;
    bool haveData = false;
    uint64_t ds64DataSize = 0;
    // Sizes by chunk identifier. walkChunks erases an entry once it is used, so a second chunk of
    // the same identifier cannot claim that size again.
    std::map<std::string, uint64_t> ds64Table;
    uint16_t blockAlign = 0;
    uint64_t dataSize = 0;
    // The bext description up to its first zero byte, held back until the walk is over and
    // parseBextSpeed can read it.
    std::string description;
};

// Takes the 64-bit sizes from the chunk (RIFF size at 0, data size at 8, table length at 24,
// entries from 28) and moves the caller's limit from the file size to the end the RIFF size
// states.
void readDs64(const ByteSource& source, uint64_t offset, uint64_t size, uint64_t pad, uint64_t fileSize,
              uint64_t& limit, WalkState& walk)
{
    if (walk.haveDs64 || size < kMinDs64Size) fail("invalid_ds64");
    walk.haveDs64 = true;
    std::array<unsigned char, kMinDs64Size> head{};
    readExact(source, offset + 8, head.data(), head.size());
    const uint64_t riffSize = le64(head.data());
    walk.ds64DataSize = le64(head.data() + 8);
    const uint64_t tableLength = le32(head.data() + 24);

    const uint64_t chunkEnd = offset + 8 + size + pad;
    // Testing against fileSize - 8 avoids adding 8 to a riffSize so large that it would wrap. In a
    // file of 1000 bytes riffSize may be at most 992. The last test makes the new limit cover at
    // least this chunk, so the walk never stands beyond it.
    if (riffSize < 4 || fileSize < 8 || riffSize > fileSize - 8 || riffSize + 8 < chunkEnd) fail("invalid_ds64_size");
    // Dividing the room avoids multiplying an unchecked count. With a chunk size of 52 the room is
    // 24 bytes, two entries of 12, so a count of 3 is refused.
    if (tableLength > (size - kMinDs64Size) / 12 || tableLength > kMaxDs64Entries) fail("invalid_ds64_table");
    limit = riffSize + 8;

    std::vector<unsigned char> table(static_cast<size_t>(tableLength) * 12);
    if (!table.empty()) readExact(source, offset + 8 + kMinDs64Size, table.data(), table.size());
    for (size_t i = 0; i < static_cast<size_t>(tableLength); ++i) {
        const unsigned char* entry = table.data() + i * 12;
        std::string id(reinterpret_cast<const char*>(entry), 4);
        walk.ds64Table.emplace(id, le64(entry + 4));  // an identifier seen before keeps its first size
    }
}

void readFmt(const ByteSource& source, uint64_t offset, uint64_t size, BwfTimecodeResult& result, WalkState& walk)
{
    if (walk.haveFmt || size < kMinFmtSize) fail("invalid_fmt");
    walk.haveFmt = true;
    std::array<unsigned char, kMinFmtSize> fmt{};
    readExact(source, offset + 8, fmt.data(), fmt.size());
    const uint32_t sampleRate = le32(fmt.data() + 4);
    walk.blockAlign = le16(fmt.data() + 12);
    // Both values are divisors later on, blockAlign for the sample count, and the rate must also
    // fit the signed field of the result.
    if (sampleRate == 0 || sampleRate > static_cast<uint32_t>(INT32_MAX) || walk.blockAlign == 0)
        fail("invalid_sample_rate");
    result.sampleRate = static_cast<int32_t>(sampleRate);
}

void readBext(const ByteSource& source, uint64_t offset, uint64_t size, BwfTimecodeResult& result, WalkState& walk)
{
    if (walk.haveBext || size < kMinBextSize) fail("invalid_bext");
    walk.haveBext = true;
    std::array<unsigned char, kBextReadSize> bext{};
    readExact(source, offset + 8, bext.data(), bext.size());
    // A description may fill its 256 bytes without a terminating zero, so the search is bounded by
    // the field as well.
    size_t length = 0;
    while (length < 256 && bext[length] != 0) ++length;
    walk.description.assign(reinterpret_cast<const char*>(bext.data()), length);
    result.timeReference = le64(bext.data() + 338);
}

void walkChunks(const ByteSource& source, BwfTimecodeResult& result, WalkState& walk)
{
    const uint64_t fileSize = source.size();
    std::array<unsigned char, 8> header{};
    readExact(source, 4, header.data(), 4);
    // The RIFF size counts from byte 8, so the end of the form is that value plus 8. RF64 starts
    // with the whole file as its limit until readDs64 narrows it.
    uint64_t limit = walk.rf64 ? fileSize : static_cast<uint64_t>(le32(header.data())) + 8;
    if (limit < 12 || limit > fileSize) fail("invalid_riff_size");

    uint64_t offset = 12;
    while (offset < limit) {
        if (limit - offset < 8) fail("truncated_chunk_header");
        readExact(source, offset, header.data(), header.size());
        const std::string id(reinterpret_cast<const char*>(header.data()), 4);
        uint64_t size = le32(header.data() + 4);

        if (walk.rf64 && size == kUnknownSize) {
            if (!walk.haveDs64) fail("missing_ds64");
            // The first data chunk has its own 64-bit field in ds64; any other chunk with the
            // unknown size must have a table entry.
            if (id == "data" && !walk.haveData) {
                size = walk.ds64DataSize;
            } else {
                auto entry = walk.ds64Table.find(id);
                if (entry == walk.ds64Table.end()) fail("missing_ds64_entry");
                size = entry->second;
                walk.ds64Table.erase(entry);
            }
        }

        // At least 8 bytes are left after the header test, so this cannot wrap. Comparing sizes
        // with the room, not with offset + size, also holds for 64-bit sizes near the maximum.
        const uint64_t room = limit - offset - 8;
        if (size > room) fail("chunk_out_of_range");
        const uint64_t pad = size % 2;
        // Chunks are padded to even length, so a size of 5 takes 6 bytes. The pad byte may be
        // absent only after a data chunk that ends exactly at the end of the file; this gives a
        // warning instead of a failure.
        if (room - size < pad) {
            if (id == "data" && limit == fileSize)
                result.warning = "missing_final_data_pad";
            else
                fail("chunk_out_of_range");
        }

        if (id == "ds64") {
            // In a plain RIFF file a ds64 chunk is stepped over like an unknown one.
            if (walk.rf64) readDs64(source, offset, size, pad, fileSize, limit, walk);
        } else if (id == "fmt ") {
            readFmt(source, offset, size, result, walk);
        } else if (id == "bext") {
            readBext(source, offset, size, result, walk);
        } else if (id == "iXML") {
            if (walk.haveIxml) fail("duplicate_ixml");
            if (size > kMaxIxmlSize) fail("ixml_too_large");
            walk.haveIxml = true;
            result.ixmlText.assign(static_cast<size_t>(size), '\0');
            if (size) readExact(source, offset + 8, result.ixmlText.data(), result.ixmlText.size());
        } else if (id == "data") {
            if (walk.haveData) fail("duplicate_data");
            walk.haveData = true;
            walk.dataSize = size;
        }
        // room - size >= pad unless the final data pad is missing, so this never passes the limit.
        offset += 8 + size + std::min(pad, room - size);
    }

    if (walk.rf64 && !walk.haveDs64) fail("missing_ds64");
    if (!walk.haveFmt) fail("missing_fmt");
    // The data must be whole blocks: with a blockAlign of 6, 600 bytes are 100 samples and 601 are
    // refused. The division needs the fmt test above, which guarantees a blockAlign other than 0.
    if (!walk.haveData || walk.dataSize % walk.blockAlign != 0) fail("invalid_data_size");
    const uint64_t samples = walk.dataSize / walk.blockAlign;
    // Both numbers are stored or used as signed 64-bit values afterwards, so the casts here and in
    // readInto depend on this test.
    if (samples > kInt64Max || result.timeReference > kInt64Max) throw std::overflow_error("overflow");
    result.sampleCount = static_cast<int64_t>(samples);
    result.structureValid = true;
}

// The iXML SPEED rate, or none with the note that says why.
std::optional<TimecodeRate> ixmlRate(BwfTimecodeResult& result, std::string& note)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(result.ixmlText.data(), result.ixmlText.size())) {
        note = "invalid_ixml";
        return std::nullopt;
    }
    // pugixml gives an empty node for a missing child and "" as its value. A document without
    // SPEED therefore needs no test here and ends as invalid_ixml_flag.
    pugi::xml_node speed = doc.child("BWFXML").child("SPEED");
    result.ixmlRate = speed.child("TIMECODE_RATE").child_value();
    result.ixmlFlag = speed.child("TIMECODE_FLAG").child_value();
    const std::string flag = trimWhitespace(result.ixmlFlag);
    if (flag != "DF" && flag != "NDF" && flag != "ND") {
        note = "invalid_ixml_flag";
        return std::nullopt;
    }
    auto rate = sync_timecode::parseRate(trimWhitespace(result.ixmlRate), flag == "DF");
    if (!rate) note = "invalid_ixml_rate";
    return rate;
}

void readInto(const ByteSource& source, BwfTimecodeResult& result)
{
    const uint64_t fileSize = source.size();
    if (fileSize < 12) return;
    std::array<unsigned char, 12> signature{};
    if (source.readAt(0, signature.data(), signature.size()) != ReadResult::Ok) {
        result.status = "io_error";
        return;
    }
    const std::string_view form(reinterpret_cast<const char*>(signature.data()), 4);
    const std::string_view wave(reinterpret_cast<const char*>(signature.data()) + 8, 4);
    if ((form != "RIFF" && form != "RF64") || wave != "WAVE") return;

    result.isWave = true;
    // Provisional: it stands if the walk succeeds without finding bext, and is replaced by a
    // failure or by the outcome below.
    result.status = "missing_bext";
    WalkState walk;
    walk.rf64 = form == "RF64";
    walkChunks(source, result, walk);

    std::optional<TimecodeRate> rate = parseBextSpeed(walk.description, result);
    if (walk.haveBext) result.source = "bext SPEED";

    if (walk.haveIxml) {
        std::string note;
        if (auto fromIxml = ixmlRate(result, note)) {
            // A usable iXML rate replaces the bext rate even when they disagree; the disagreement
            // is only recorded. If iXML gives no rate, its note becomes a warning and a bext rate,
            // if there is one, stays in force.
            if (rate && !sameRate(*rate, *fromIxml)) {
                result.conflict = true;
                appendWarning(result.warning, "ixml_bext_rate_conflict");
            }
            rate = fromIxml;
            result.source = "iXML";
        } else {
            appendWarning(result.warning, note);
            if (rate) appendWarning(result.warning, "bext_fallback");
        }
    }

    // Without bext there is no time reference to convert. iXML was still read above, so its rate
    // text and warnings reach the result.
    if (!walk.haveBext) {
        result.source.clear();
        return;
    }
    if (!rate) {
        result.status = "invalid_or_missing_rate";
        return;
    }

    result.rate = *rate;
    const sync_timecode::Time start(static_cast<int64_t>(result.timeReference), result.sampleRate);
    result.ticks = start.toTicks(*rate);
    // Ticks count in steps of 1/den of a frame, so dividing by den gives frames.
    result.frameCount = result.ticks / rate->den;
    result.label = sync_timecode::formatTimecode(result.frameCount, *rate);
    result.valid = true;
    result.status = "valid";
}

}  // namespace

std::string trimWhitespace(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

void appendWarning(std::string& warning, const std::string& entry)
{
    if (!warning.empty()) warning += "; ";
    warning += entry;
}

// The first rate that parses is kept; a later different one only sets conflict and adds a warning,
// while an equal one is accepted silently.
std::optional<TimecodeRate> parseBextSpeed(const std::string& description, BwfTimecodeResult& result)
{
    std::string text = description;
    // With CR turned into LF, lines ended by CR, LF or CRLF all split alike. CRLF yields an extra
    // empty line, which has no "=" and is skipped.
    for (char& c : text)
        if (c == '\r') c = '\n';

    std::optional<TimecodeRate> taken;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;

        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = lowerAscii(trimWhitespace(line.substr(0, equals)));
        if (!isSpeedKey(key)) continue;
        const std::string value = trimWhitespace(line.substr(equals + 1));
        // Keeps the first speed text even if it does not parse, so the result can show what was
        // there; an accepted rate overwrites it below.
        if (result.bextSpeed.empty()) result.bextSpeed = value;

        auto rate = sync_timecode::parseSpeedRate(value);
        if (!rate) {
            appendWarning(result.warning, "invalid_bext_rate: " + trimWhitespace(line));
        } else if (taken && !sameRate(*taken, *rate)) {
            result.conflict = true;
            appendWarning(result.warning, "bext_rate_conflict: " + trimWhitespace(line));
        } else {
            taken = rate;
            result.bextSpeed = value;
        }
    }
    return taken;
}

// Catches in order from the specific to the general: StructureError and overflow_error are both
// runtime errors, and only the latter needs the fixed status word.
BwfTimecodeResult readBwfTimecode(const media_bytes::ByteSource& source)
{
    BwfTimecodeResult result;
    try {
        readInto(source, result);
    } catch (const StructureError& e) {
        result.status = e.what();
    } catch (const std::overflow_error&) {
        // An overflow raised after the walk would otherwise leave the flag that walkChunks had
        // already set.
        result.structureValid = false;
        result.status = "overflow";
    } catch (const std::exception& e) {
        result.status = e.what();
    }
    return result;
}

BwfTimecodeResult readBwfTimecode(const std::string& path)
{
    media_bytes::FileSource file(path);
    if (!file.isOpen()) {
        BwfTimecodeResult result;
        result.status = "io_error";
        return result;
    }
    return readBwfTimecode(file);
}
