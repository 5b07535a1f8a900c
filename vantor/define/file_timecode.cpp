/*
 * Gathers a media file's timecode, frame rate and camera or sound notes into one MediaFileInfo
 * from container and stream tags, embedded XML and, for wave files, a ready BwfTimecodeResult.
 * Several readers keep a field that already holds a value, so call order decides which source
 * wins. Audio tracks and the wave result must be in place before the container tags are applied,
 * and those tags before getFileXMLMateData, which picks its XML source by the major_brand tag.
 * getFileTC comes last and settles timecode, rate and time reference from what the others left.
 */
#include "define/file_timecode.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
// GCC 12 reports -Wmaybe-uninitialized inside the standard regex automaton when
// sanitizers instrument it (a false positive of the header, not of this code).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include <pugixml.hpp>

#include "define/bwf_reader.h"
#include "define/exact_time.h"
#include "define/frame_rate.h"
#include "define/log.h"
#include "define/sony_xml_reader.h"
#include "define/timecode.h"
#include "define/utils.h"

namespace {

// XML blocks carried inside media files, start and end markers paired by index.
constexpr std::array<std::string_view, 3> kStartMarkers{"<ClipMain", "<BWFXML>", "<NonRealTimeMeta"};
// Must keep the order of kStartMarkers, since scanLines uses one index for both. Two of the start
// markers stop before the '>' so that a root element with attributes is still matched.
constexpr std::array<std::string_view, 3> kEndMarkers{"</ClipMain>", "</BWFXML>", "</NonRealTimeMeta>"};

constexpr int kHeadLines = 500;
constexpr int kMaxBlockLines = 20000;           // an open block may run this many lines past its first
constexpr size_t kMaxBlockBytes = 8u << 20;     // and hold at most this much text
constexpr size_t kMaxLineBytes = 64u << 10;     // longer runs without a line feed are cut into pieces
// How far before the end of the file the second search begins, for files that carry their XML
// behind the media data.
constexpr std::streamoff kTailBytes = 5000;
constexpr int kIxmlRateLines = 100;

// Only the blank counts, not tabs or line ends.
std::string trimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Changes only the 26 ASCII capitals, so the result does not depend on the locale and the bytes of
// UTF-8 characters pass through untouched.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The leading decimal number of a text, as strtof would read it but without the C locale.
std::optional<float> leadingFloat(const std::string& text)
{
    float value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+') ++begin;
    // Reading stops at the first character that does not fit: "29.97 fps" gives 29.97. With the
    // fixed format an exponent is not consumed, so "1e5" gives 1.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan", which must not get through as a frame rate.
    if (ec != std::errc() || ptr == begin || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Strict counterpart of leadingInteger: the whole text has to be the number. "48000 Hz", an empty
// text and a value beyond 64 bits all give nullopt.
std::optional<int64_t> wholeInteger(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Lenient counterpart of wholeInteger: text after the digits is ignored, so "4 tracks" gives 4. No
// digits at the start, or a value beyond 64 bits, gives nullopt.
std::optional<int64_t> leadingInteger(const std::string& text)
{
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr == begin) return std::nullopt;
    return value;
}

// Reads a stream line by line (up to each line feed, which is dropped). A run of more
// than kMaxLineBytes without a line feed is cut into pieces; a cut never splits a
// marker, because it is moved before a '<' found near its end.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // Hands out the next line or piece and returns false only at the end of the input with nothing
    // left over. A last line without a line feed is still delivered; an empty line inside the
    // input comes back as true with an empty text.
    bool next(std::string& line)
    {
        // Whatever was held back by the last cut opens this line, so a marker cut off there is
        // whole again.
        line.swap(carry_);
        carry_.clear();
        while (true) {
            if (pos_ == len_ && !fill()) return !line.empty();
            const char* start = buffer_.data() + pos_;
            const size_t available = len_ - pos_;
            // The inner min keeps this unsigned subtraction from wrapping around. With 20 bytes
            // carried over, for example, 65516 more may be added before the line is cut.
            const size_t room = kMaxLineBytes - std::min(line.size(), kMaxLineBytes);
            const size_t window = std::min(available, room);
            const void* feed = std::memchr(start, '\n', window);
            if (feed) {
                const size_t n = static_cast<size_t>(static_cast<const char*>(feed) - start);
                line.append(start, n);
                pos_ += n + 1;
                return true;
            }
            // No line feed in the window: take it all, then either cut the line at its limit or go
            // round again to refill the buffer.
            line.append(start, window);
            pos_ += window;
            if (line.size() >= kMaxLineBytes) {
                cutBeforeMarker(line);
                return true;
            }
        }
    }

private:
    bool fill()
    {
        if (eof_) return false;
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        len_ = static_cast<size_t>(in_.gcount());
        pos_ = 0;
        // Remembered so that a stream that gave nothing once is not read again.
        if (len_ == 0) eof_ = true;
        return len_ > 0;
    }

    void cutBeforeMarker(std::string& line)
    {
        // Must be at least as long as the longest marker; "</NonRealTimeMeta>" has 18 characters.
        // The subtraction below cannot wrap, because the only caller passes lines of at least
        // kMaxLineBytes.
        constexpr size_t kLongestMarker = 20;
        const size_t from = line.size() - kLongestMarker;
        const size_t lt = line.rfind('<');
        // A '<' further back than this has its whole marker in the line already. The test for a
        // position above 0 keeps the line from becoming empty, so each cut piece makes progress.
        if (lt != std::string::npos && lt >= from && lt > 0) {
            carry_.assign(line, lt, std::string::npos);
            line.resize(lt);
        }
    }

    std::istream& in_;
    std::vector<char> buffer_ = std::vector<char>(65536);
    size_t pos_ = 0;
    size_t len_ = 0;
    bool eof_ = false;
    std::string carry_;
};

// Incomplete means that a start marker was seen but its block never closed within the bounds.
// scanEmbeddedXml treats that differently from NotFound.
enum class ScanResult { Found, NotFound, Incomplete };

// Looks for one XML block in the lines of reader. maxLines bounds the lines searched for a
// start marker (0 = no bound); an open block is followed beyond it within its own bounds.
ScanResult scanLines(LineReader& reader, int maxLines, std::string& block)
{
    std::string line;
    int lines = 0;
    int blockLines = 0;
    int index = -1;
    block.clear();
    // The line limit applies only while no block is open; once index is set, just the block's own
    // bounds and the end of the input stop the loop.
    while ((index >= 0 || maxLines == 0 || lines < maxLines) && reader.next(line)) {
        ++lines;
        if (index < 0) {
            // Markers are tried in array order, so if one line holds two kinds of block, the kind
            // listed first is taken, not the one further left.
            for (size_t i = 0; i < kStartMarkers.size(); ++i) {
                const size_t at = line.find(kStartMarkers[i]);
                if (at == std::string::npos) continue;
                index = static_cast<int>(i);
                // A block that also ends on its first line is complete there.
                const size_t close = line.find(kEndMarkers[i], at + kStartMarkers[i].size());
                if (close != std::string::npos) {
                    block.assign(line, at, close + kEndMarkers[i].size() - at);
                    return ScanResult::Found;
                }
                // Text before the start marker is dropped, since it may be binary media data and
                // would spoil the XML.
                block.assign(line, at, std::string::npos);
                break;
            }
            continue;
        }
        const std::string_view endMarker = kEndMarkers[static_cast<size_t>(index)];
        const size_t close = line.find(endMarker);
        if (close != std::string::npos) {
            // Cuts right behind the end marker, so nothing that follows the block on its last line
            // gets into the document.
            block.append(line, 0, close + endMarker.size());
            return block.size() <= kMaxBlockBytes ? ScanResult::Found : ScanResult::Incomplete;
        }
        block += line;
        if (++blockLines >= kMaxBlockLines || block.size() > kMaxBlockBytes) break;
    }
    if (index < 0) return ScanResult::NotFound;
    // A partial block must not reach a caller, so the text is emptied along with reporting it as
    // incomplete.
    block.clear();
    return ScanResult::Incomplete;
}

// Date and time texts are short; a longer tag is none of these forms (and the bound keeps
// the backtracking regular expression engine away from long hostile texts).
constexpr size_t kMaxDateText = 64;

bool isDateOnly(const std::string& text)
{
    if (text.size() > kMaxDateText) return false;
    static const std::regex pattern(R"(\s*\d{4}[-:]\d{2}[-:]\d{2}\s*)");
    return std::regex_match(text, pattern);
}

// Accepts a fraction and a zone as well, such as "03:04:05.25+01:00" or "03:04:05Z". Unlike
// isDateOnly it takes colons as the only separator.
bool isTimeOnly(const std::string& text)
{
    if (text.size() > kMaxDateText) return false;
    static const std::regex pattern(R"(\s*\d{2}:\d{2}:\d{2}(\.\d+)?\s*(Z|[+-]\d{2}:?\d{2})?\s*)");
    return std::regex_match(text, pattern);
}

bool isDateTime(const std::string& text)
{
    if (text.size() > kMaxDateText) return false;
    static const std::regex pattern(R"(\s*\d{4}[-:]\d{2}[-:]\d{2}[T ]\d{2}:\d{2}:\d{2}.*)");
    return std::regex_match(text, pattern);
}

// Joins the date part (the "date" tag) and the time part (the "creation_time" tag) of a
// container's creation date. Broadcast-wave files split one date over the two tags
// ("2023-01-02" and "03:04:05"); other containers put a complete date and time in
// creation_time and perhaps a year or a day in date. A complete one wins over a join
// that would be unreadable.
std::string joinCreationDate(const std::string& datePart, const std::string& timePart, const std::string& earlier)
{
    if (datePart.empty()) return timePart;
    if (timePart.empty()) return datePart;
    if (isDateOnly(datePart) && isTimeOnly(timePart)) return datePart + " " + timePart;
    const bool dateComplete = isDateTime(datePart);
    const bool timeComplete = isDateTime(timePart);
    // Two complete dates cannot be joined, so the value held before this tag stays and the first
    // one read wins.
    if (dateComplete && timeComplete) return earlier;
    if (dateComplete) return datePart;
    // A date of "2023" beside a creation_time of "2023-01-02T03:04:05Z" ends here with the
    // complete one.
    if (timeComplete) return timePart;
    if (isDateOnly(datePart)) return datePart;
    // Reached for a date of "2023" beside a creation_time of "2023-01-02": the full day says more
    // than the year.
    if (isDateOnly(timePart)) return timePart;
    return datePart + " " + timePart;
}

// Splits "Maker: M1 0042" into manufacturer "Maker", model "M1" and serial number "0042": first at
// the colon and blank, then at the first blank after it. A text without ": " is taken as the model
// name alone. Fields that already hold a value are kept.
void applyEncodedBy(const std::string& value, MediaFileInfo& info)
{
    const size_t colon = value.find(": ");
    if (colon == std::string::npos) {
        if (info.modelName.empty()) info.modelName = value;
        return;
    }
    if (info.manufacturer.empty()) info.manufacturer = value.substr(0, colon);
    const std::string rest = value.substr(colon + 2);
    const size_t blank = rest.find(' ');
    const std::string model = blank == std::string::npos ? rest : rest.substr(0, blank);
    const std::string serial = blank == std::string::npos ? rest : rest.substr(blank + 1);
    if (info.modelName.empty()) info.modelName = model;
    if (info.serialNumber.empty()) info.serialNumber = serial;
}

void applyCommentLine(const std::string& key, const std::string& value, MediaFileInfo& info)
{
    TimeCode& tc = info.timeCode;
    // Expects a rate and a marker around the first dash: "29.97-DF" sets 29.97 and drop frame,
    // "25-ND" sets 25 and non-drop. A rate that is already set wins, so the first usable one of
    // these two keys counts.
    if (key == "sspeed" || key == "aspeed") {
        const size_t dash = value.find('-');
        if (dash == std::string::npos || tc.fileTcFPS != 0) return;
        auto fps = leadingFloat(trimBlanks(value.substr(0, dash)));
        if (!fps) return;
        tc.fileTcFPS = *fps;
        const std::string marker = trimBlanks(value.substr(dash + 1));
        // Non-drop has to be stated: any marker other than ND or NDF, even an empty one, counts as
        // drop frame.
        tc.isDF = marker != "ND" && marker != "NDF";
    } else if (key == "zspeed") {
        tc.isDF = ParseFpsText(value, tc.fileTcFPS);
    } else if (key == "dframerate") {
        if (auto fps = leadingFloat(trimBlanks(value))) tc.fileTcFPS = *fps;
    } else if (contains(key, "ubits")) {
        // A leading '$' is only a prefix of the user bits and is not stored.
        tc.fileUbits = !value.empty() && value[0] == '$' ? value.substr(1) : value;
    } else if (contains(key, "stake") || key == "ztake") {
        info.take = value;
    } else if (contains(key, "scene")) {
        info.scene = value;
    } else if (contains(key, "tape") || contains(key, "reel")) {
        info.reelOrTape = value;
    }
}

// Treats a comment as lines of key=value. Only the first '=' separates, so a value may contain
// more of them; a line without one is passed over.
void applyComment(const std::string& comment, MediaFileInfo& info)
{
    const bool wave = info.timeCode.bwf.isWave;
    for (const std::string& line : Split(comment, "\n")) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = lowerAscii(line.substr(0, equals));
        std::string value = line.substr(equals + 1);
        // The carriage return goes before the test for an empty value, so that "sSCENE=\r" counts
        // as empty and does not overwrite a scene already known.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (value.empty()) continue;
        // Broadcast-wave files have their speed read from the bext chunk itself.
        if (wave && (key == "sspeed" || key == "aspeed" || key == "speed" || key == "zspeed" || key == "dframerate"))
            continue;
        applyCommentLine(key, value, info);
    }
}

void applyTimeReference(const std::string& value, MediaFileInfo& info)
{
    // Needs the audio tracks filled in beforehand, as their sample rate sets the limit. Wave files
    // get their reference from the bwf result in getFileTC instead.
    if (info.timeCode.bwf.isWave || info.audioTracks.empty()) return;
    // Widened before the multiplication: 48000 samples times 86400 seconds is 4147200000, more
    // than 32 signed bits can hold.
    const int64_t oneDay = static_cast<int64_t>(info.audioTracks.front().sampleRate) * 86400;
    auto samples = wholeInteger(trimWhitespace(value));
    // A value that is not a sample position within one day is no time reference at all,
    // rather than a confident midnight.
    if (!samples || *samples < 0 || *samples > oneDay) {
        LOG_WARN("TIME_REFERENCE_INVALID path={} value={} sample_rate={}", info.sourceURL, value,
                 info.audioTracks.front().sampleRate);
        // The field keeps its earlier value. Storing 0 instead would make getFileTC report
        // "00:00:00:00".
        return;
    }
    info.timeCode.timeReference = *samples;
}

void applyFormatTag(const std::string& key, const std::string& value, MediaFileInfo& info)
{
    TimeCode& tc = info.timeCode;
    if (key == "creation_time") {
        // The two tags may come in either order: here the date held so far is taken as the day
        // part and the new value as the time, in the "date" branch the other way round. A date
        // already flagged as original is not touched.
        if (!info.hasOriginalCreationDate)
            info.originalCreationDate = joinCreationDate(info.originalCreationDate, value, info.originalCreationDate);
    } else if (key == "date") {
        if (!info.hasOriginalCreationDate)
            info.originalCreationDate = joinCreationDate(value, info.originalCreationDate, info.originalCreationDate);
    } else if (key == "modification_date") {
        if (!info.hasOriginalCreationDate) info.originalCreationDate = value;
    } else if (key == "time_reference") {
        applyTimeReference(value, info);
    } else if (key == "comment") {
        applyComment(value, info);
    } else if (key == "encoded_by") {
        applyEncodedBy(value, info);
    } else if (key == "originator_reference") {
        info.fileUUID = value;
    } else if (key == "timecode") {
        // Fills a gap only, so a timecode found earlier, such as one from a stream, outranks the
        // container's.
        if (tc.fileTC.empty()) tc.fileTC = value;
    } else if (key == "artist") {
        auto parts = Split(value, "=");
        // Unlike the timecode tag, an artist of the form "TC=01:02:03:04" replaces a timecode
        // already held.
        if (parts.size() > 1 && parts[0] == "TC") tc.fileTC = parts[1];
    } else if (key == "album") {
        auto parts = Split(value, "=");
        if (parts.size() > 1 && parts[0] == "FR") tc.isDF = ParseFpsText(parts[1], tc.fileTcFPS);
    } else if (key == "title") {
        auto parts = Split(value, "=");
        // The expected form has two equals signs: "SC=12 TK=3" splits into "SC", "12 TK" and "3",
        // and the last part is the take.
        if (parts.size() > 2 && parts[0] == "SC" && contains(parts[1], "TK")) info.take = parts[2];
    } else if (key == "com.arri.camera.ReelName") {
        info.reelOrTape = value;
    } else if (key == "com.arri.camera.SceneName") {
        info.scene = value;
    } else if (key == "com.arri.camera.TakeName") {
        info.take = value;
    } else if (key == "com.arri.camera.CameraModel") {
        info.modelName = value;
    } else if (key == "com.arri.camera.CameraSerialNumber") {
        info.serialNumber = value;
    }
}

template <typename Visit>
void forEachTag(const AVDictionary* tags, Visit visit)
{
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // moves on to the next. A null dictionary yields no entry, so callers may pass one.
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)))
        visit(std::string(entry->key ? entry->key : ""), std::string(entry->value ? entry->value : ""));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    // Appends, because pugixml may deliver the document in several chunks.
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Drops the zero bytes a recorder may pad a chunk with; they are no part of the document.
std::string withoutTrailingZeros(std::string text)
{
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

void readBwfXml(const pugi::xml_node& bwfxml, MediaFileInfo& info)
{
    TimeCode& tc = info.timeCode;
    // For wave files the rate and drop-frame flag are settled by the bwf result, so the SPEED
    // element is left out here as the speed keys are in applyComment.
    if (!tc.bwf.isWave) {
        if (pugi::xml_node speed = bwfxml.child("SPEED")) {
            if (pugi::xml_node flag = speed.child("TIMECODE_FLAG"))
                tc.isDF = std::strcmp(flag.text().get(), "DF") == 0;
            if (pugi::xml_node rate = speed.child("TIMECODE_RATE")) tc.fileTcFPS = parseRateFraction(rate.text().get());
        }
    }
    if (pugi::xml_node ubits = bwfxml.child("UBITS")) tc.fileUbits = ubits.text().get();
    if (pugi::xml_node list = bwfxml.child("TRACK_LIST")) {
        // The declared count limits how many TRACK elements are read: with a count of 2 and three
        // elements the third is ignored. A missing or unreadable count is 0, and no names are
        // taken.
        const int64_t count = leadingInteger(trimWhitespace(list.child("TRACK_COUNT").text().get())).value_or(0);
        int64_t seen = 0;
        for (pugi::xml_node track : list.children("TRACK")) {
            if (seen++ >= count) break;
            if (pugi::xml_node name = track.child("NAME")) info.channelNames.emplace_back(name.text().get());
        }
    }
    // Each element that is present replaces what a tag gave before; an absent one leaves the field
    // as it is.
    if (pugi::xml_node take = bwfxml.child("TAKE")) info.take = take.text().get();
    if (pugi::xml_node scene = bwfxml.child("SCENE")) info.scene = scene.text().get();
    if (pugi::xml_node tape = bwfxml.child("TAPE")) info.reelOrTape = tape.text().get();
    if (pugi::xml_node uid = bwfxml.child("FILE_UID")) info.fileUUID = uid.text().get();
}

void readClipMain(const pugi::xml_node& clipMain, MediaFileInfo& info)
{
    // pugixml returns a null node for a missing child, and asking that for children is allowed, so
    // these chains need no checks in between.
    const pugi::xml_node content = clipMain.child("ClipContent");
    if (pugi::xml_node type = content.child("EssenceList").child("Video").child("TimecodeType"))
        info.timeCode.isDF = std::strcmp(type.text().get(), "NonDrop") != 0;
    if (pugi::xml_node device = content.child("ClipMetadata").child("Device")) {
        info.manufacturer += device.child("Manufacturer").text().get();
        info.modelName += device.child("ModelName").text().get();
    }
}

void fillIfEmpty(std::string& field, const pugi::xml_attribute& attribute)
{
    if (field.empty() && attribute) field = attribute.value();
}

// The timecode part runs only for XAVC files, while device and creation date are taken from any
// NonRealTimeMeta block, and only into fields that are still empty.
void readSonyMeta(const pugi::xml_node& meta, const std::string& path, bool xavc, MediaFileInfo& info)
{
    TimeCode& tc = info.timeCode;
    if (xavc) {
        // A timecode track in the file outranks the XML. Both conditions are needed: with a track
        // but no timecode text the XML still gets its turn.
        if (info.hasTimecodeTrack && !tc.fileTC.empty()) {
            LOG_INFO("SONY_XML_TIMECODE_RETAIN_TMCD path={} retained={}", path, tc.fileTC);
        } else if (auto nrt = readNonRealTimeMeta(meta, info.frameRate)) {
            LOG_INFO("SONY_XML_TIMECODE path={} previous={} selected={} rate={}/{} df={}", path, tc.fileTC,
                     nrt->timecode, nrt->rate.num, nrt->rate.den, nrt->rate.isDF);
            tc.fileTC = nrt->timecode;
            tc.fileTcFPS = static_cast<float>(nrt->rate.num) / static_cast<float>(nrt->rate.den);
            tc.isDF = nrt->rate.isDF;
        } else if (meta.child("LtcChangeTable")) {
            LOG_WARN("SONY_XML_TIMECODE_UNSUPPORTED path={} retained={}", path, tc.fileTC);
        }
    }
    if (pugi::xml_node device = meta.child("Device")) {
        fillIfEmpty(info.manufacturer, device.attribute("manufacturer"));
        fillIfEmpty(info.modelName, device.attribute("modelName"));
        fillIfEmpty(info.serialNumber, device.attribute("serialNo"));
    }
    if (pugi::xml_node created = meta.child("CreationDate")) fillIfEmpty(info.originalCreationDate, created.attribute("value"));
}

// Opening anything but a regular file (a FIFO above all) could wait for ever.
bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string scanFile(const std::string& path)
{
    if (!isRegularFile(path)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return scanEmbeddedXml(in);
}

}  // namespace

// Turns "30000/1001" into about 29.97. The whole text must be a fraction: "25" alone, a zero
// denominator or numbers too large for 64 bits give 0, which the callers take as no rate.
float parseRateFraction(const std::string& text)
{
    if (text.size() > 64) return 0;  // no rate is written that long
    static const std::regex pattern(R"(\s*([+-]?\d+)/([+-]?\d+)\s*)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return 0;
    auto num = leadingInteger(match[1].str());
    auto den = leadingInteger(match[2].str());
    if (!num || !den || *den == 0) return 0;
    return static_cast<float>(*num) / static_cast<float>(*den);
}

// Searches the first lines of the stream, then its last bytes, and returns the first complete
// block or an empty text. The stream has to be seekable, as its size is found by going to the end
// and back.
std::string scanEmbeddedXml(std::istream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || size < 0) return {};

    std::string block;
    LineReader head(in);
    const ScanResult found = scanLines(head, kHeadLines, block);
    if (found == ScanResult::Found) return block;

    // A head that held no marker and reached the end leaves nothing for the tail. A block
    // left open in the head cannot be read, so the tail gets its chance even then.
    std::string probe;
    // NotFound may mean that the line limit was reached or that the input ended. Trying one more
    // line tells them apart, and the tail search is skipped when the head has already seen
    // everything.
    if (found == ScanResult::NotFound && !head.next(probe)) return {};
    // Keeps the seek below from going to a negative position.
    if (size < kTailBytes) return {};

    // Reading to the end sets the stream's error flags, and the seek would fail while they stand.
    in.clear();
    in.seekg(size - kTailBytes, std::ios::beg);
    if (!in) return {};
    // Needs a new reader, because the old one may still hold buffered bytes from the head. Its
    // first line may start in the middle of a real one, which is harmless as only markers are
    // looked for.
    LineReader tail(in);
    return scanLines(tail, 0, block) == ScanResult::Found ? block : std::string();
}

// Empties out, fills it with the stream's tags and also returns a copy. A timecode found here
// replaces the one held, whereas the container's timecode tag only fills a gap, so the stream's
// wins over that tag whichever is read first.
MapString getStreamMateData(const AVDictionary* tags, MapString& out, MediaFileInfo& info)
{
    out.clear();
    forEachTag(tags, [&](const std::string& key, const std::string& value) {
        out[key] = value;
        if (key == "timecode") {
            info.timeCode.fileTC = value;
        } else if (key == "artist") {
            // Only a value of the form TC=<timecode> names the timecode, as on the container.
            auto parts = Split(value, "=");
            if (parts.size() > 1 && parts[0] == "TC") info.timeCode.fileTC = parts[1];
        }
    });
    return out;
}

// A null stream counts as one without tags: out is still emptied.
MapString getStreamMateData(const AVStream* stream, MapString& out, MediaFileInfo& info)
{
    return getStreamMateData(stream ? stream->metadata : nullptr, out, info);
}

// Stores each tag in mateData and applies it at once, in dictionary order. getFileXMLMateData
// later looks up major_brand in that map.
void getFormatMateData(const AVDictionary* tags, MediaFileInfo& info)
{
    forEachTag(tags, [&](const std::string& key, const std::string& value) {
        info.mateData[key] = value;
        applyFormatTag(key, value, info);
    });
}

void getFormatMateData(const AVFormatContext* context, MediaFileInfo& info)
{
    getFormatMateData(context ? context->metadata : nullptr, info);
}

void getFileXMLMateData(const std::string& path, MediaFileInfo& info)
{
    // A wave file's XML has to be in xmlMateData already; the file itself is not searched for it.
    if (info.timeCode.bwf.isWave && info.xmlMateData.empty()) return;

    bool xavc = false;
    std::string text;
    auto brand = info.mateData.find("major_brand");
    // The brand decides first: an XAVC file is read through readXavcNrtXml even if xmlMateData
    // holds a text. Otherwise a text already held saves scanning the file.
    if (brand != info.mateData.end() && brand->second == "XAVC") {
        xavc = true;
        text = readXavcNrtXml(path);
    } else if (info.xmlMateData.empty()) {
        text = scanFile(path);
    } else {
        text = info.xmlMateData;
    }
    text = withoutTrailingZeros(std::move(text));
    if (text.empty()) return;

    pugi::xml_document doc;
    // An XML text that does not parse leaves info exactly as it was, including xmlMateData.
    if (!doc.load_buffer(text.data(), text.size())) return;

    if (pugi::xml_node bwfxml = doc.child("BWFXML")) readBwfXml(bwfxml, info);
    if (pugi::xml_node clipMain = doc.child("ClipMain")) readClipMain(clipMain, info);
    if (pugi::xml_node meta = doc.child("NonRealTimeMeta")) readSonyMeta(meta, path, xavc, info);

    // Stores the parsed document written out again with tab indentation, not the raw bytes, even
    // if none of the three root elements was found.
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default);
    info.xmlMateData = std::move(writer.text);
}

// Converts the time reference, a count of samples since midnight, to a timecode: 172800000 samples
// at 48000 Hz are 3600 seconds, or one hour. Empty when there is no positive reference or no
// usable sample rate; getFileTC handles a reference of 0 itself.
std::string calculateFileTC2(const MediaFileInfo& info)
{
    const TimeCode& tc = info.timeCode;
    if (tc.timeReference <= 0 || info.audioTracks.empty() || info.audioTracks.front().sampleRate <= 0) return {};
    const int32_t sampleRate = info.audioTracks.front().sampleRate;
    // Set only for NTSC rates counted without drop frame, the case in which timecode and clock
    // time drift apart.
    const bool exactNtsc = IsNtscRate(tc.fileTcFPS) && !tc.isDF;
    std::string result = sync_timecode::timecodeFromSamples(tc.timeReference, sampleRate, tc.fileTcFPS, exactNtsc);
    LOG_INFO("BWF_TIMECODE timeReference: {} sampleRate: {} fps: {} isDF: {} result: {}", tc.timeReference, sampleRate,
             tc.fileTcFPS, tc.isDF, result);
    return result;
}

// Reads the rate straight from the file's text, within its first kIxmlRateLines lines. The first
// line with the tag decides: "30000/1001" gives about 29.97, while a value without a slash or with
// a zero denominator gives 0 and ends the search.
float getIXMLTimecodeRate(const std::string& path)
{
    constexpr std::string_view kOpen = "<TIMECODE_RATE>";
    constexpr std::string_view kClose = "</TIMECODE_RATE>";
    if (!isRegularFile(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    LineReader reader(in);
    std::string line;
    for (int i = 0; i < kIxmlRateLines && reader.next(line); ++i) {
        const size_t at = line.find(kOpen);
        if (at == std::string::npos) continue;
        const size_t start = at + kOpen.size();
        const size_t close = line.find(kClose, start);
        // If the closing tag is not on this line, the rest of the line is taken; leadingInteger
        // then ignores whatever follows the digits.
        const std::string value = line.substr(start, close == std::string::npos ? std::string::npos : close - start);
        const size_t slash = value.find('/');
        if (slash == std::string::npos) return 0;
        auto num = leadingInteger(trimBlanks(value.substr(0, slash)));
        auto den = leadingInteger(trimBlanks(value.substr(slash + 1)));
        if (!num || !den || *den == 0) return 0;
        return static_cast<float>(*num) / static_cast<float>(*den);
    }
    return 0;
}

// Makes the final choice and so has to run after the tags and the XML were read. Other files keep
// a timecode they have or derive one from the time reference; wave files take the bwf result
// first, then the file's own timecode, and otherwise end with none.
void getFileTC(MediaFileInfo& info)
{
    TimeCode& tc = info.timeCode;
    BwfTimecodeResult& bwf = tc.bwf;
    if (!bwf.isWave) {
        // A negative time reference stands for none, while 0 is a real position, midnight.
        if (tc.fileTC.empty() && tc.timeReference >= 0) {
            // The rate must be known before calculateFileTC2 uses it; the file is opened for it
            // only when no tag or XML gave one.
            if (tc.fileTcFPS == 0) tc.fileTcFPS = getIXMLTimecodeRate(info.sourceURL);
            tc.fileTC = tc.timeReference > 0 ? calculateFileTC2(info) : "00:00:00:00";
        }
        if (info.frameRate == 0) info.frameRate = tc.fileTcFPS;
        return;
    }

    // Looked up before the fields below are overwritten, since it describes the file's own
    // timecode, the possible fallback.
    const auto rate = sync_timecode::findRate(tc.fileTcFPS, tc.isDF);
    bool fallbackUsable = false;
    if (bwf.structureValid && rate) {
        if (auto frames = sync_timecode::parseTimecode(tc.fileTC, *rate)) {
            // The timecode may be well formed and still not fit into ticks at this rate. The
            // conversion is run only to find that out, and its result is dropped.
            try {
                (void)sync_timecode::Time::fromFrames(*frames, *rate).toTicks(*rate);
                fallbackUsable = true;
            } catch (const std::overflow_error&) {
                fallbackUsable = false;
            }
        }
    }

    if (bwf.valid) {
        tc.fileTC = bwf.label;
        tc.fileTcFPS = static_cast<float>(bwf.rate.num) / static_cast<float>(bwf.rate.den);
        tc.isDF = bwf.rate.isDF;
    } else if (fallbackUsable) {
        // Has to come before status is replaced, so that the warning keeps the reason why the bwf
        // result was not usable.
        appendWarning(bwf.warning, "file_tc_fallback: " + bwf.status);
        bwf.source = "File-TC";
        bwf.status = "valid_file_tc";
        bwf.rate = *rate;
        bwf.label = tc.fileTC;
        // Replaces the rate as read by the exact fraction of the rate that matched. The drop-frame
        // flag needs no change, as it was part of the lookup.
        tc.fileTcFPS = static_cast<float>(rate->num) / static_cast<float>(rate->den);
    } else {
        // All three are cleared together, so no rate or flag is left behind without the timecode
        // it belongs to.
        tc.fileTC.clear();
        tc.fileTcFPS = 0;
        tc.isDF = false;
    }

    // The bwf value is unsigned. One above the signed 64-bit maximum would turn negative in the
    // cast, so it becomes a plain -1.
    tc.timeReference = bwf.timeReference > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                           ? -1
                           : static_cast<int64_t>(bwf.timeReference);
    // A wave file without video has no frame rate of its own and takes the timecode's, which is 0
    // if no timecode was usable.
    if (info.videoTracks.empty()) info.frameRate = tc.fileTcFPS;

    LOG_INFO("BWF_TIMECODE algorithm={} source={} status={} samples={} sample_rate={} rate={}/{} df={} tick={} "
             "frames={} bext_speed={} ixml_rate={} ixml_flag={} conflict={} warning={}",
             BwfTimecodeResult::algorithmVersion, bwf.source, bwf.status, bwf.timeReference, bwf.sampleRate,
             bwf.rate.num, bwf.rate.den, bwf.rate.isDF, bwf.ticks, bwf.frameCount, bwf.bextSpeed, bwf.ixmlRate,
             bwf.ixmlFlag, bwf.conflict, bwf.warning);
}
