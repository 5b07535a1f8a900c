// The MOV box reader on hand-built box bytes (well-formed, truncated and corrupt),
// and the sample-description splice on small hand-built MOV files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audiomov/audio_mov_writer.h"
#include "audiomov/mov_box_reader.h"
#include "media_fixtures.h"

using namespace fixtures;
using namespace std::string_literals;

namespace {

// Builds the four big-endian bytes on their own, so they can be joined with + into sizes and
// counts. putBE32 itself only appends to an existing string.
std::string be32(uint32_t v)
{
    std::string out;
    putBE32(out, v);
    return out;
}

// Constructed by count because a string made from a plain literal stops at its first NUL. The
// "\0\1"s literal in soundEntry keeps its length for the same reason.
std::string zeros(size_t n) { return std::string(n, '\0'); }

// A header of a box whose declared size need not match what follows.
std::string header(uint32_t size, std::string_view type) { return be32(size) + std::string(type); }

// The handler type follows four bytes of payload, so it starts at byte 16 of the box: 8 of header,
// 4 of version and flags, then those 4.
std::string hdlr(std::string_view handler) { return fullBox("hdlr", zeros(4) + std::string(handler) + zeros(13)); }

// A sound sample entry: the 28 bytes of a version 0 sound description, then extensions.
std::string soundEntry(std::string_view fourcc, std::string_view extensions = {})
{
    // 6 + 2 + 20 bytes make up the 28, so with the 8-byte box header an entry without extensions
    // is 36 bytes long. The two bytes "\0\1" are the data reference index, 1.
    return box(fourcc, zeros(6) + "\0\1"s + zeros(20) + std::string(extensions));
}

std::string stsd(const std::vector<std::string>& entries)
{
    // The entry count is taken from the vector, so an empty one gives a well-formed box that
    // declares zero entries. The error tests use this for the "no sample entry" case.
    std::string payload = be32(static_cast<uint32_t>(entries.size()));
    for (const std::string& e : entries) payload += e;
    return fullBox("stsd", payload);
}

// A track whose media box holds the given handler box (the data handler in minf comes later).
std::string trackWith(const std::string& mediaHandler, const std::vector<std::string>& entries)
{
    const std::string stbl = box("stbl", stsd(entries) + fullBox("stts", zeros(4)));
    // The second handler box, "alis", is there as a decoy: a reader that takes the track kind from
    // this one instead of the handler directly under mdia would find no sound track.
    const std::string minf = box("minf", fullBox("smhd", zeros(4)) + hdlr("alis") + stbl);
    return box("trak", fullBox("tkhd", zeros(80)) + box("mdia", fullBox("mdhd", zeros(20)) + mediaHandler + minf));
}

std::string track(std::string_view handler, const std::vector<std::string>& entries)
{
    return trackWith(hdlr(handler), entries);
}

std::string movie(const std::vector<std::string>& traks)
{
    std::string payload = fullBox("mvhd", zeros(96));
    // The strings are appended as they are, so a caller can also put a non-track box such as udta
    // between the tracks, or a deliberately broken track.
    for (const std::string& t : traks) payload += t;
    return box("moov", payload);
}

std::string typesOf(const std::vector<MovBox>& boxes)
{
    std::string out;
    // Each name is followed by a space, the last one too, so the expected strings in the tests
    // must end with a space.
    for (const MovBox& b : boxes) out += std::string(b.typeName()) + " ";
    return out;
}

// Turns the outcome of a call into a string, so that success and the wrong failure both show up as
// a readable mismatch. Only exceptions derived from std::exception are caught; others reach the
// test framework.
std::string errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only when run() returns normally. No expected message equals this text, so a missing
    // exception fails the comparison.
    return "no error";
}

std::string readBoxesError(const std::string& bytes)
{
    return errorOf([&] {
        std::istringstream in(bytes);
        MovBoxReader::readBoxes(in, 0, bytes.size());
    });
}

std::string sampleEntryError(const std::string& bytes, int32_t ordinal = 0)
{
    return errorOf([&] {
        std::istringstream in(bytes);
        MovBoxReader::findAudioSampleEntry(in, bytes.size(), ordinal);
    });
}

TEST(MovBoxReader, ListsBoxesAndStepsOverLargeOnes)
{
    const std::string ftyp = box("ftyp", "qt  " + zeros(4));
    const std::string mdat = box64("mdat", std::string(100, 'x'));
    const std::string bytes = ftyp + mdat + box("moov", "") + box("free", zeros(3));
    std::istringstream in(bytes);
    const std::vector<MovBox> boxes = MovBoxReader::readBoxes(in, 0, bytes.size());
    // The mdat box has a 64-bit size. Such a box is passed over using that size but is left out of
    // the result, hence three boxes and not four.
    EXPECT_EQ(typesOf(boxes), "ftyp moov free ");
    ASSERT_EQ(boxes.size(), 3u);
    // ftyp takes 16 bytes and mdat 16 + 100 = 116, so moov must start at 132. A reader that
    // mishandled the large size would land elsewhere.
    EXPECT_EQ(boxes[1].offset, ftyp.size() + mdat.size());
    EXPECT_EQ(boxes[1].size, 8u);
    EXPECT_EQ(boxes[2].end(), bytes.size());

    // A sub-range: only what lies inside it is read.
    const std::vector<MovBox> tail = MovBoxReader::readBoxes(in, boxes[1].offset, bytes.size());
    // The same stream is used again after a full pass, so the reader has to seek to the given
    // offset and not continue from where the last call stopped.
    EXPECT_EQ(typesOf(tail), "moov free ");
    // Offset 5 lies in the middle of the ftyp header, but an empty range is not an error and gives
    // an empty list.
    EXPECT_TRUE(MovBoxReader::readBoxes(in, 5, 5).empty());
}

TEST(MovBoxReader, CorruptAndTruncatedBoxesAreErrors)
{
    const std::string moov = box("moov", zeros(8));
    struct Row {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // An ordinary header is 8 bytes, so declared sizes 4 and 7 are too small. Size 1 announces a
    // 64-bit size in the next 8 bytes, which makes the header 16 bytes long: 0x0f (15) is below
    // that, and 0x30 (48) runs past a file of 24 bytes. Where moov comes first, a good box is read
    // before the bad one, and the call must still fail as a whole.
    const Row rows[] = {
        {"size 0 (to the end of the file)", moov + header(0, "mdat") + zeros(32), "Invalid MOV box size"},
        {"size 4", moov + header(4, "free") + zeros(8), "Invalid MOV box size"},
        {"size 7", header(7, "free") + zeros(8), "Invalid MOV box size"},
        {"size past the end", moov + header(64, "mdat") + zeros(8), "Invalid MOV box size"},
        {"size 0xFFFFFFFF", header(0xFFFFFFFFu, "mdat") + zeros(8), "Invalid MOV box size"},
        {"ends inside a header", moov + header(16, "mdat").substr(0, 5), "Invalid MOV box header"},
        {"a lone byte", std::string(1, '\0'), "Invalid MOV box header"},
        {"large size cut off", moov + header(1, "mdat") + zeros(4), "Invalid large MOV box"},
        {"large size below 16", header(1, "mdat") + zeros(7) + "\x0f" + zeros(8), "Invalid large MOV box size"},
        {"large size 0", header(1, "mdat") + zeros(16), "Invalid large MOV box size"},
        {"large size past the end", header(1, "mdat") + zeros(7) + "\x30" + zeros(8), "Invalid large MOV box size"},
        {"large size 2^64-1", header(1, "mdat") + std::string(8, '\xff') + zeros(8), "Invalid large MOV box size"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readBoxesError(row.bytes), row.error);
    }

    // An end beyond the real data (a wrong file size) is a failed read, not a crash.
    std::istringstream in(moov);
    // The 16-byte moov is read without trouble. The range then claims 100 more bytes, so a further
    // header is attempted at offset 16, where the stream has nothing left.
    EXPECT_EQ(errorOf([&] { MovBoxReader::readBoxes(in, 0, moov.size() + 100); }), "Invalid MOV box header");
}

TEST(MovBoxReader, ChildrenStayInsideTheirParent)
{
    // The child claims 40 bytes, more than its parent holds, though the file goes on.
    const std::string trakBytes = box("trak", header(40, "mdia") + zeros(8));
    const std::string bytes = trakBytes + zeros(64);
    std::istringstream in(bytes);
    // Listing the top level succeeds although the child is broken, because readBoxes checks only
    // the boxes in its own range and does not descend. The error appears once findChild reads
    // inside trak.
    const MovBox trak = MovBoxReader::readBoxes(in, 0, trakBytes.size()).front();
    // mdia starts at 8 and claims to end at 48. That is within the 88-byte file but beyond trak,
    // which ends at 24, so the limit has to be the parent's end and not the file's.
    EXPECT_EQ(errorOf([&] { MovBoxReader::findChild(in, trak, "mdia"); }), "Invalid MOV box size");

    const std::string ok = box("trak", box("tkhd", zeros(4)) + box("mdia", zeros(4)) + box("mdia", ""));
    std::istringstream okIn(ok);
    const MovBox okTrak = MovBoxReader::readBoxes(okIn, 0, ok.size()).front();
    const MovBox mdia = MovBoxReader::findChild(okIn, okTrak, "mdia");
    // 8 bytes of trak header plus the 12-byte tkhd. The second, empty mdia is there to show that
    // the first match wins; it would have size 8, not 12.
    EXPECT_EQ(mdia.offset, 8u + 12u);
    EXPECT_EQ(mdia.size, 12u);
    // A child that is not found is reported by an exception, so callers need not test for an empty
    // result.
    EXPECT_EQ(errorOf([&] { MovBoxReader::findChild(okIn, okTrak, "minf"); }), "Required MOV metadata is missing");
}

TEST(MovBoxReader, FindsTheSampleEntryOfTheNthSoundTrack)
{
    const std::string first = soundEntry("sowt");
    const std::string second = soundEntry("zzzz", box("xtra", "abcdef"));
    const std::string head = box("ftyp", "qt  " + zeros(4)) + box64("mdat", std::string(50, 'm'));
    const std::string bytes = head + movie({track("vide", {box("mp4v", zeros(70))}), track("soun", {first}),
                                            box("udta", zeros(4)), track("soun", {second})});
    std::istringstream in(bytes);

    // The ordinal counts sound tracks only, from zero. The video track and the udta box do not
    // count, so 1 means the last track in the file.
    const MovBoxPath path = MovBoxReader::findAudioSampleEntry(in, bytes.size(), 1);
    EXPECT_EQ(typesOf(path), "moov trak mdia minf stbl stsd zzzz ");
    ASSERT_EQ(path.size(), 7u);
    EXPECT_EQ(path[0].offset, head.size());
    EXPECT_EQ(path[0].end(), bytes.size());
    EXPECT_EQ(bytes.substr(path[6].offset, path[6].size), second);
    // The path runs from the outermost box to the sample entry, and each box must lie within the
    // one before it. The splice relies on such a chain to know which sizes enclose the entry.
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_GT(path[i].offset, path[i - 1].offset);
        EXPECT_LE(path[i].end(), path[i - 1].end());
    }
    const MovBoxPath zeroth = MovBoxReader::findAudioSampleEntry(in, bytes.size(), 0);
    EXPECT_EQ(bytes.substr(zeroth.back().offset, zeroth.back().size), first);
}

TEST(MovBoxReader, SampleEntrySearchErrors)
{
    const std::string sound = track("soun", {soundEntry("zzzz")});
    // A 16-byte media handler has no room for the handler type.
    const std::string shortHandler = trackWith(header(16, "hdlr") + zeros(8), {soundEntry("zzzz")});
    struct Row {
        const char* name;
        std::string bytes;
        int32_t ordinal;
        const char* error;
    };
    // Each row breaks one step of the descent. A moov with a 64-bit size counts as absent because
    // readBoxes leaves large boxes out. With two sound tracks the valid ordinals are 0 and 1, so 2
    // is the first one out of range. The cut at 60 bytes falls inside mvhd, yet it is moov's own
    // size that fails, at the top level.
    const Row rows[] = {
        {"no movie box", box("ftyp", zeros(8)) + box("mdat", zeros(8)), 0, "Opaque audio requires MOV sample metadata"},
        {"movie box only as a large box", box64("moov", sound), 0, "Opaque audio requires MOV sample metadata"},
        {"no sound track", movie({track("vide", {box("mp4v", zeros(8))})}), 0,
         "Opaque audio sample description is missing"},
        {"ordinal past the sound tracks", movie({sound, sound}), 2, "Opaque audio sample description is missing"},
        {"negative ordinal", movie({sound}), -1, "Opaque audio sample description is missing"},
        {"two sample entries", movie({track("soun", {soundEntry("zzzz"), soundEntry("zzzz")})}), 0,
         "Opaque audio requires one sample description"},
        {"no sample entry", movie({track("soun", {})}), 0, "Opaque audio requires one sample description"},
        {"handler too small", movie({shortHandler}), 0, "Invalid MOV media handler"},
        {"track without media", movie({box("trak", fullBox("tkhd", zeros(80)))}), 0,
         "Required MOV metadata is missing"},
        {"movie box cut short", movie({sound}).substr(0, 60), 0, "Invalid MOV box size"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sampleEntryError(row.bytes, row.ordinal), row.error);
    }
}

TEST(MovBoxReader, DamagedFilesGiveAnErrorOrAPathInsideTheFile)
{
    const std::string good = box("ftyp", "qt  " + zeros(4)) + box64("mdat", std::string(40, 'm')) +
                             movie({track("vide", {box("mp4v", zeros(20))}), track("soun", {soundEntry("zzzz")})});
    // Damage may go unnoticed, for example in a byte of padding, so success is allowed as long as
    // the path is still nested and inside the file. Only std::runtime_error counts as a proper
    // refusal; another exception type, such as a failed allocation from a huge size, escapes and
    // fails the test.
    const auto check = [](const std::string& bytes) {
        std::istringstream in(bytes);
        try {
            const MovBoxPath path = MovBoxReader::findAudioSampleEntry(in, bytes.size(), 0);
            ASSERT_EQ(path.size(), 7u);
            for (size_t i = 1; i < path.size(); ++i) {
                // A child can start no earlier than the end of its parent's 8-byte header, which
                // also rules out a box being returned as its own child.
                EXPECT_GE(path[i].offset, path[i - 1].offset + 8);
                EXPECT_LE(path[i].end(), path[i - 1].end());
            }
            EXPECT_LE(path.front().end(), bytes.size());
        } catch (const std::runtime_error&) {
        }
    };
    // Cuts the file at every length from empty up to one byte short, so each header and field is
    // split at each possible place.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        check(good.substr(0, length));
    }
    for (size_t at = 0; at < good.size(); ++at) {
        // In the last byte of a size field these values hit special cases: 0 is the open-ended
        // size, 1 announces a 64-bit size and 7 is just below the header length. 0xff in the first
        // byte gives a size far beyond the file.
        for (const char value : {'\x00', '\x01', '\x07', '\xff'}) {
            SCOPED_TRACE(at);
            std::string bytes = good;
            bytes[at] = value;
            check(bytes);
        }
    }
}

// copyOpaqueSampleDescription on hand-built files: a source with a long sample entry
// and a MOV whose movie box follows its media data.
class OpaqueSplice : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    TempDir dir;
};

TEST_F(OpaqueSplice, SourceEntryReplacesTheMuxersAndEnclosingSizesFollow)
{
    const std::string head = box("ftyp", "qt  " + zeros(4)) + box("mdat", std::string(300, 'm'));
    struct Row {
        const char* name;
        std::string sourceEntry;
        std::string movEntry;
    };
    // The first row grows the entry from 36 to 154 bytes (36 + 98 + 20), so the six boxes from
    // stsd out to moov must each grow by 118. The second shrinks it from 84 to 36, and the third
    // keeps 40 bytes and changes only the content.
    const Row rows[] = {
        {"source entry longer", soundEntry("zzzz", box("wave", std::string(90, 'w')) + box("chan", zeros(12))),
         soundEntry("zzzz")},
        {"source entry shorter", soundEntry("zzzz"), soundEntry("zzzz", box("wave", std::string(40, 'w')))},
        {"same size", soundEntry("zzzz", "1234"), soundEntry("zzzz", "abcd")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The source's sound track is its second; the MOV has only one.
        const std::string sourceBytes =
            head + movie({track("soun", {soundEntry("sowt")}), track("vide", {}), track("soun", {row.sourceEntry})});
        const std::string source = write("source.mov", sourceBytes);
        const std::string mov = write("out.mov", head + movie({track("soun", {row.movEntry})}));

        // The ordinal 1 applies to the source alone; in the MOV the entry to replace belongs to
        // its only sound track.
        copyOpaqueSampleDescription(source, 1, mov);

        // Built afresh by the helpers, so the enclosing sizes come from the new content and not
        // from patching. The head is unchanged, which means the media data must stay where it was.
        const std::string expected = head + movie({track("soun", {row.sourceEntry})});
        EXPECT_EQ(readFile(mov), expected);
        // Matters most in the shorter row: the file has to end 48 bytes earlier, with no remains
        // of the old movie box after the new one.
        EXPECT_EQ(std::filesystem::file_size(mov), expected.size());
    }
}

TEST_F(OpaqueSplice, Errors)
{
    const std::string mdat = box("mdat", std::string(64, 'm'));
    const std::string sourceMovie = movie({track("soun", {soundEntry("zzzz", zeros(20))})});
    const std::string source = write("source.mov", mdat + sourceMovie);
    const std::string muxed = movie({track("soun", {soundEntry("zzzz")})});

    const std::string moovFirst = write("first.mov", muxed + mdat);
    EXPECT_EQ(errorOf([&] { copyOpaqueSampleDescription(source, 0, moovFirst); }),
              "Opaque audio MOV metadata must follow media data");
    // The refusal has to come before anything is written, so the file must still match byte for
    // byte.
    EXPECT_EQ(readFile(moovFirst), muxed + mdat);

    const std::string mov = write("out.mov", mdat + muxed);
    EXPECT_EQ(errorOf([&] { copyOpaqueSampleDescription(source, 1, mov); }),
              "Opaque audio sample description is missing");
    // Here the source is fine and the MOV has no sound track. The message is the same as for a bad
    // ordinal in the source, so it does not tell which of the two files lacks the entry.
    const std::string noSound = write("video.mov", mdat + movie({track("vide", {box("mp4v", zeros(8))})}));
    EXPECT_EQ(errorOf([&] { copyOpaqueSampleDescription(source, 0, noSound); }),
              "Opaque audio sample description is missing");
    EXPECT_EQ(readFile(mov), mdat + muxed);

    const std::string missing = dir.file("missing.mov");
    const std::string missingError = errorOf([&] { copyOpaqueSampleDescription(missing, 0, mov); });
    // Only a part of the message is compared, as the full text may vary.
    EXPECT_NE(missingError.find("file_size"), std::string::npos) << missingError;

    // A sample entry over 16 MiB is refused before it is read.
    const std::string huge = write("huge.mov", movie({track("soun", {soundEntry("zzzz", zeros(16u << 20))})}));
    EXPECT_EQ(errorOf([&] { copyOpaqueSampleDescription(huge, 0, mov); }),
              "Opaque audio sample description is too large");
    // The MOV has now been the target of three failed calls, with a bad ordinal, a missing source
    // and an oversized entry, and must still hold its first content.
    EXPECT_EQ(readFile(mov), mdat + muxed);
}

}  // namespace
