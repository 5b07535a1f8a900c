// Broadcast-wave timing reader: rates from bext and iXML, the chunk walk of RIFF and
// RF64 files, and every structural status word on hostile files.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "define/bwf_reader.h"
#include "media_fixtures.h"

using namespace fixtures;

namespace {

// Parses from memory, so a malformed layout can be tested without a file. The source is needed
// only during the call, as the result is returned by value.
BwfTimecodeResult readBytes(const std::string& bytes)
{
    media_bytes::MemorySource source(bytes);
    return readBwfTimecode(source);
}

// Sets only the description and the time reference. The sample rate, data size and absence of iXML
// come from the WaveSpec defaults.
WaveSpec oneHourAt48k(std::string description)
{
    WaveSpec spec;
    spec.bextDescription = std::move(description);
    spec.timeReference = 172800000;  // 01:00:00 at 48 kHz
    return spec;
}

TEST(BwfReader, TimeReferenceBecomesLabelAtTheBextRate)
{
    // 172800000 samples at 48000 Hz are 3600 s, and 3600 × 25 gives the 90000 frames expected
    // below. The second line, sTAKE=1, must not disturb the rate.
    const BwfTimecodeResult r = readBytes(broadcastWave(oneHourAt48k("sSPEED=025.00-ND\r\nsTAKE=1\r\n")));
    EXPECT_TRUE(r.isWave);
    EXPECT_TRUE(r.valid);
    EXPECT_TRUE(r.structureValid);
    EXPECT_EQ(r.status, "valid");
    EXPECT_EQ(r.source, "bext SPEED");
    EXPECT_EQ(r.bextSpeed, "025.00-ND");
    EXPECT_EQ(r.sampleRate, 48000);
    EXPECT_EQ(r.sampleCount, 480);
    EXPECT_EQ(r.timeReference, 172800000u);
    EXPECT_EQ(r.rate.num, 25);
    EXPECT_EQ(r.rate.den, 1);
    // Ticks are seconds times the rate's numerator. With a denominator of 1 they equal the frame
    // count.
    EXPECT_EQ(r.ticks, 90000);
    EXPECT_EQ(r.frameCount, 90000);
    EXPECT_EQ(r.label, "01:00:00:00");
    EXPECT_STREQ(BwfTimecodeResult::algorithmVersion, "bwf-ticks-v1");
    ASSERT_TRUE(r.startTime());
    // The start is an exact fraction of time reference over sample rate, 172800000/48000 = 3600/1,
    // with no rounding to frames.
    EXPECT_EQ(*r.startTime(), sync_timecode::Time(3600, 1));
}

TEST(BwfReader, DropFrameRateCountsTicksAndFrames)
{
    // An empty description leaves iXML as the only place a rate can come from.
    WaveSpec spec = oneHourAt48k("");
    spec.ixml = ixmlDocument("<TIMECODE_RATE>30000/1001</TIMECODE_RATE><TIMECODE_FLAG>DF</TIMECODE_FLAG>");
    const BwfTimecodeResult df = readBytes(broadcastWave(spec));
    EXPECT_EQ(df.status, "valid");
    EXPECT_EQ(df.source, "iXML");
    EXPECT_TRUE(df.rate.isDF);
    // Ticks are 3600 × 30000 = 108000000. Dividing by 1001 gives 107892.1, and the whole part is
    // the frame count.
    EXPECT_EQ(df.ticks, 108000000);
    EXPECT_EQ(df.frameCount, 107892);
    // Drop-frame counting skips two labels in 54 of the 60 minutes of an hour: 108000 - 108 =
    // 107892, so this frame is labelled exactly one hour. The semicolon marks drop-frame.
    EXPECT_EQ(df.label, "01:00:00;00");
    EXPECT_EQ(df.ixmlRate, "30000/1001");
    EXPECT_EQ(df.ixmlFlag, "DF");
    EXPECT_FALSE(df.ixmlText.empty());
}

struct RateCase {
    const char* name;
    const char* description;
    // Without a value the wave gets no iXML chunk, which is a different case from a chunk whose
    // text is broken.
    std::optional<std::string> ixml;
    const char* status;
    const char* source;
    // Zero means that no rate is expected, and the loop then skips the check on the numerator.
    int32_t num;
    bool conflict;
    // The whole warning text is compared, so the order of the parts and the "; " between them
    // matter.
    const char* warning;
};

TEST(BwfReader, BextAndIxmlRatesAreReconciled)
{
    const std::string ndf25 = ixmlDocument("<TIMECODE_RATE>25/1</TIMECODE_RATE><TIMECODE_FLAG>ND</TIMECODE_FLAG>");
    const std::string ntsc = ixmlDocument("<TIMECODE_RATE>30000/1001</TIMECODE_RATE><TIMECODE_FLAG>NDF</TIMECODE_FLAG>");
    const std::string noFlag = ixmlDocument("<TIMECODE_RATE>30000/1001</TIMECODE_RATE>");
    const std::string badRate = ixmlDocument("<TIMECODE_RATE>fast</TIMECODE_RATE><TIMECODE_FLAG>NDF</TIMECODE_FLAG>");
    // A usable iXML rate, which needs both a valid rate and a flag, beats bext. Otherwise bext is
    // used and the reason is recorded. Inside bext the first valid SPEED line wins: 025.00-ND
    // followed by zSPEED=30 keeps 25, sets the conflict and quotes the second line without its
    // spaces. An unreadable first line is passed over with a warning. A key counts only as SPEED
    // with at most a one-letter prefix, so sSPEEDX and dFRAMERATE are ignored, as is the prefix x.
    const RateCase cases[] = {
        {"agreeing", "sSPEED=025.00-ND", ndf25, "valid", "iXML", 25, false, ""},
        {"ixml wins a conflict", "sSPEED=025.00-ND", ntsc, "valid", "iXML", 30000, true, "ixml_bext_rate_conflict"},
        {"missing flag falls back", "sSPEED=025.00-ND", noFlag, "valid", "bext SPEED", 25, false,
         "invalid_ixml_flag; bext_fallback"},
        {"bad ixml rate falls back", "sSPEED=025.00-ND", badRate, "valid", "bext SPEED", 25, false,
         "invalid_ixml_rate; bext_fallback"},
        {"broken ixml", "sSPEED=025.00-ND", std::string("<BWFXML><SPEED>"), "valid", "bext SPEED", 25, false,
         "invalid_ixml; bext_fallback"},
        {"ixml alone", "", ndf25, "valid", "iXML", 25, false, ""},
        {"no rate anywhere", "sTAKE=2", noFlag, "invalid_or_missing_rate", "bext SPEED", 0, false,
         "invalid_ixml_flag"},
        {"same rate twice", "sSPEED=025.00-ND\nSPEED=25", std::nullopt, "valid", "bext SPEED", 25, false, ""},
        {"two rates conflict", "sSPEED=025.00-ND\n  zSPEED=30  ", std::nullopt, "valid", "bext SPEED", 25, true,
         "bext_rate_conflict: zSPEED=30"},
        {"invalid bext rate", "sSPEED=fast\nSPEED=25", std::nullopt, "valid", "bext SPEED", 25, false,
         "invalid_bext_rate: sSPEED=fast"},
        {"other keys ignored", "xSPEED=30\nsSPEEDX=30\ndFRAMERATE=25", std::nullopt, "valid", "bext SPEED", 25, false,
         ""},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        WaveSpec spec = oneHourAt48k(c.description);
        spec.ixml = c.ixml;
        const BwfTimecodeResult r = readBytes(broadcastWave(spec));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(r.conflict, c.conflict);
        EXPECT_EQ(r.warning, c.warning);
        if (c.num) {
            EXPECT_EQ(r.rate.num, c.num);
        }
        // A rate conflict or a fallback is only a warning. Validity follows the status word alone.
        EXPECT_EQ(r.valid, std::string(c.status) == "valid");
    }
}

TEST(BwfReader, WithoutBextThereIsNoTimecodeButTheStructureStands)
{
    WaveSpec spec;
    // Clearing the description leaves the wave without a bext chunk, and with it without a time
    // reference.
    spec.bextDescription.reset();
    spec.ixml = ixmlDocument("<TIMECODE_RATE>25/1</TIMECODE_RATE><TIMECODE_FLAG>ND</TIMECODE_FLAG>");
    const BwfTimecodeResult r = readBytes(broadcastWave(spec));
    EXPECT_EQ(r.status, "missing_bext");
    EXPECT_TRUE(r.isWave);
    EXPECT_TRUE(r.structureValid);
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.source, "");
    // The iXML rate is still reported, but the source stays empty because there is no time
    // reference to apply it to.
    EXPECT_EQ(r.ixmlRate, "25/1");
    EXPECT_FALSE(r.startTime());
}

// The start in seconds needs only the time reference and the sample rate, so startTime still
// answers. requireStartTime insists on a valid result and puts the status word into its exception.
TEST(BwfReader, MissingRateStillHasAStartButNoRequiredStart)
{
    const BwfTimecodeResult r = readBytes(broadcastWave(oneHourAt48k("no speed here")));
    EXPECT_EQ(r.status, "invalid_or_missing_rate");
    ASSERT_TRUE(r.startTime());
    EXPECT_EQ(*r.startTime(), sync_timecode::Time(3600, 1));
    try {
        (void)r.requireStartTime();
        // Reached only if nothing was thrown. FAIL returns from the test and throws nothing
        // itself, so the handler below does not see it.
        FAIL() << "requireStartTime must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no valid BWF timecode: invalid_or_missing_rate");
    }
}

TEST(BwfReader, ParseBextSpeedNormalisesLineEnds)
{
    BwfTimecodeResult r;
    // The text mixes a lone carriage return with a CR LF pair, and both must end a line. Without
    // the first break, SPEED would be part of the TAPE value.
    auto rate = parseBextSpeed("sTAPE=A1\rsSPEED=023.976-ND\r\n", r);
    ASSERT_TRUE(rate);
    // The decimal 023.976 is mapped to the exact fraction 24000/1001, while bextSpeed keeps the
    // text as written.
    EXPECT_EQ(rate->num, 24000);
    EXPECT_EQ(rate->den, 1001);
    EXPECT_EQ(r.bextSpeed, "023.976-ND");
    EXPECT_EQ(trimWhitespace(" \t\r\n x y \n"), "x y");
    EXPECT_EQ(trimWhitespace(" \t"), "");
}

std::string fmtChunk() { return chunk("fmt ", fmtPayload(48000)); }
std::string bextChunk() { return chunk("bext", bextPayload("sSPEED=025.00-ND", 172800000)); }
// The default 96 bytes are 48 samples at the two-byte block align used here. An odd count such as
// 97 cannot be whole samples.
std::string dataChunk(size_t n = 96) { return chunk("data", std::string(n, '\0')); }

struct StructureCase {
    const char* name;
    std::string bytes;
    const char* status;
    // False only for the cases that fail before the RIFF and WAVE markers are accepted. Later
    // faults still leave the file recognised as a wave.
    bool isWave = true;
};

TEST(BwfReader, HostileStructuresEndInTheirStatusWord)
{
    // A complete, well-formed chunk sequence. Many cases add one fault to it, so that the expected
    // status has a single cause.
    const std::string good = fmtChunk() + bextChunk() + dataChunk();
    // The RIFF size counts the four bytes of the form type plus the chunks, so adding 10 makes it
    // point past the end of the bytes.
    std::string riffTooBig = riffWave(good, "RIFF", 4 + static_cast<uint32_t>(good.size()) + 10);
    std::string avi = riffWave(good);
    // Bytes 8 to 11 hold the form type. The marker before them stays RIFF, so only the form check
    // can reject this.
    avi.replace(8, 4, "AVI ");
    // The RIFF size is 4 for the form type, the chunks in good, and 36 for the ds64 chunk itself:
    // an 8-byte header and 28 bytes with an empty table.
    const std::string ds64 = chunk("ds64", ds64Payload(4 + good.size() + 36, 96, 48));

    // The first string needs its explicit length of 11, as it contains zero bytes, and it is one
    // byte short of the 12-byte header. A ds64 RIFF size of 20 ends at byte 28, while the ds64
    // chunk ends at byte 48. The table case keeps the three 64-bit sizes and then claims five
    // entries that are not there. A 603-byte bext without its pad byte is an error even at the end
    // of the file. The last case uses 2^63, one more than int64 can hold.
    const StructureCase cases[] = {
        {"eleven bytes", std::string("RIFF\0\0\0\0WAV", 11), "not_wave", false},
        {"avi form", avi, "not_wave", false},
        {"riff size past the end", riffTooBig, "invalid_riff_size"},
        {"riff size below four", riffWave(good, "RIFF", 3), "invalid_riff_size"},
        {"truncated chunk header", riffWave(good + "abcd"), "truncated_chunk_header"},
        {"chunk past the riff limit", riffWave(fmtChunk() + chunkDeclared("data", 1000, std::string(96, '\0'))),
         "chunk_out_of_range"},
        {"odd bext at the end without pad",
         riffWave(fmtChunk() + dataChunk() + chunk("bext", bextPayload("SPEED=25", 0, 603), false)),
         "chunk_out_of_range"},
        {"rf64 without ds64", riffWave(good, "RF64"), "missing_ds64"},
        {"rf64 unknown size before ds64",
         riffWave(fmtChunk() + chunkDeclared("data", 0xFFFFFFFF, std::string(96, '\0')), "RF64"), "missing_ds64"},
        {"rf64 unknown size without entry",
         riffWave(chunk("ds64", ds64Payload(200, 96, 48)) + chunkDeclared("LIST", 0xFFFFFFFF, "abcd") + good, "RF64"),
         "missing_ds64_entry"},
        {"second ds64", riffWave(ds64 + ds64 + good, "RF64"), "invalid_ds64"},
        {"short ds64", riffWave(chunk("ds64", std::string(20, '\0')) + good, "RF64"), "invalid_ds64"},
        {"ds64 riff size below four", riffWave(chunk("ds64", ds64Payload(3, 96, 48)) + good, "RF64"),
         "invalid_ds64_size"},
        {"ds64 riff size past the file", riffWave(chunk("ds64", ds64Payload(1u << 20, 96, 48)) + good, "RF64"),
         "invalid_ds64_size"},
        {"ds64 riff size before its own end", riffWave(chunk("ds64", ds64Payload(20, 96, 48)) + good, "RF64"),
         "invalid_ds64_size"},
        {"ds64 table longer than the chunk",
         riffWave(chunk("ds64", ds64Payload(4 + good.size() + 36, 96, 48).substr(0, 24) + le32(5)) + good, "RF64"),
         "invalid_ds64_table"},
        {"short fmt", riffWave(chunk("fmt ", std::string(14, '\0')) + bextChunk() + dataChunk()), "invalid_fmt"},
        {"second fmt", riffWave(fmtChunk() + good), "invalid_fmt"},
        {"sample rate zero", riffWave(chunk("fmt ", fmtPayload(0)) + bextChunk() + dataChunk()),
         "invalid_sample_rate"},
        {"sample rate above int32", riffWave(chunk("fmt ", fmtPayload(0x80000000u)) + bextChunk() + dataChunk()),
         "invalid_sample_rate"},
        {"block align zero", riffWave(chunk("fmt ", fmtPayload(48000, 0)) + bextChunk() + dataChunk()),
         "invalid_sample_rate"},
        {"bext of 601 bytes", riffWave(fmtChunk() + chunk("bext", bextPayload("SPEED=25", 0, 601)) + dataChunk()),
         "invalid_bext"},
        {"second bext", riffWave(good + bextChunk()), "invalid_bext"},
        {"second ixml", riffWave(good + chunk("iXML", "<BWFXML/>") + chunk("iXML", "<BWFXML/>")), "duplicate_ixml"},
        {"second data", riffWave(good + dataChunk()), "duplicate_data"},
        {"no fmt", riffWave(bextChunk() + dataChunk()), "missing_fmt"},
        {"no data", riffWave(fmtChunk() + bextChunk()), "invalid_data_size"},
        {"data not whole samples", riffWave(fmtChunk() + bextChunk() + dataChunk(97)), "invalid_data_size"},
        {"time reference past int64",
         riffWave(fmtChunk() + chunk("bext", bextPayload("SPEED=25", 0x8000000000000000ull)) + dataChunk()),
         "overflow"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BwfTimecodeResult r = readBytes(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.isWave, c.isWave);
        EXPECT_FALSE(r.valid);
        // An error found late in the walk also withdraws the whole structure, so startTime gives
        // nothing even where bext was already read.
        EXPECT_FALSE(r.structureValid);
        EXPECT_FALSE(r.startTime());
    }
}

// Chunks are padded to even length, and only a data chunk at the very end may go without the pad:
// 95 bytes at block align 1 stay 95 samples and give a warning.
TEST(BwfReader, OddFinalDataChunkMayLackItsPad)
{
    // Mono 8-bit: block align 1, so an odd data size is whole samples.
    const std::string bytes = riffWave(chunk("fmt ", fmtPayload(48000, 1, 8)) + bextChunk() +
                                       chunk("data", std::string(95, '\0'), false));
    const BwfTimecodeResult r = readBytes(bytes);
    EXPECT_EQ(r.status, "valid");
    EXPECT_EQ(r.warning, "missing_final_data_pad");
    EXPECT_EQ(r.sampleCount, 95);
}

TEST(BwfReader, Rf64TakesSizesFromDs64)
{
    const std::string rest = fmtChunk() + bextChunk() + chunk("LIST", "abcd");
    // In RF64 a 32-bit size of 0xFFFFFFFF says that the real size is in ds64: 96 for data, and a
    // table entry for other chunks.
    const std::string data = chunkDeclared("data", 0xFFFFFFFF, std::string(96, '\0'));
    // The table lists JUNK twice, as 6 and 999. The first entry has to be used, since 999 bytes
    // would run past the end.
    const std::string junk = chunkDeclared("JUNK", 0xFFFFFFFF, std::string(6, 'j'));
    // 4 bytes of form type, then the ds64 chunk: 8 of header, 28 of fixed fields and 24 for two
    // 12-byte table entries. The remaining chunks follow.
    const uint64_t riffSize = 4 + (8 + 28 + 24) + rest.size() + junk.size() + data.size();
    const std::string ds64 = chunk("ds64", ds64Payload(riffSize, 96, 48, {{"JUNK", 6}, {"JUNK", 999}}));
    const BwfTimecodeResult r = readBytes(riffWave(ds64 + rest + junk + data, "RF64", 0xFFFFFFFF));
    EXPECT_EQ(r.status, "valid");
    EXPECT_EQ(r.sampleCount, 48);
    EXPECT_EQ(r.label, "01:00:00:00");
}

TEST(BwfReader, IxmlSizeLimitIsEightMebibytes)
{
    const std::string head = fmtChunk() + bextChunk();
    std::string ixml = ixmlDocument("<TIMECODE_RATE>25/1</TIMECODE_RATE><TIMECODE_FLAG>ND</TIMECODE_FLAG>");
    // Spaces after the root element keep the XML well formed, so the document reaches 8 × 1024 ×
    // 1024 bytes and its rate can still be read.
    ixml.resize(8388608, ' ');
    const BwfTimecodeResult fits = readBytes(riffWave(head + chunk("iXML", ixml) + dataChunk()));
    EXPECT_EQ(fits.status, "valid");
    EXPECT_EQ(fits.source, "iXML");
    EXPECT_EQ(fits.ixmlText.size(), 8388608u);

    // One byte over the limit changes the status word. The text is refused outright and not cut to
    // fit.
    ixml.push_back(' ');
    const BwfTimecodeResult tooLarge = readBytes(riffWave(head + chunk("iXML", ixml) + dataChunk()));
    EXPECT_EQ(tooLarge.status, "ixml_too_large");
}

// A source that claims more bytes than it can deliver, as a file that shrinks while read.
class ShrinkingSource : public media_bytes::ByteSource {
public:
    // The claimed size is independent of the bytes held, so the chunk walk plans reads that readAt
    // then refuses with the chosen result.
    ShrinkingSource(std::string bytes, uint64_t claimed, media_bytes::ReadResult failure)
        : bytes_(std::move(bytes)), claimed_(claimed), failure_(failure)
    {
    }
    uint64_t size() const override { return claimed_; }
    media_bytes::ReadResult readAt(uint64_t offset, void* out, size_t count) const override
    {
        // A read that is only partly covered fails as a whole and copies nothing.
        if (offset + count > bytes_.size()) return failure_;
        std::memcpy(out, bytes_.data() + offset, count);
        return media_bytes::ReadResult::Ok;
    }

private:
    std::string bytes_;
    uint64_t claimed_;
    media_bytes::ReadResult failure_;
};

TEST(BwfReader, ReadFailuresAreStatusWords)
{
    const std::string bytes = broadcastWave(oneHourAt48k("SPEED=25"));
    // A bext payload has at least 602 bytes, so 100 bytes end before it is complete, while the
    // claimed size still promises all of it.
    const std::string cut = bytes.substr(0, 100);
    ShrinkingSource shrunk(cut, bytes.size(), media_bytes::ReadResult::PastEnd);
    EXPECT_EQ(readBwfTimecode(shrunk).status, "truncated_chunk");
    // Same bytes and same claim as above, so only the kind of read failure decides between
    // truncated_chunk and io_error.
    ShrinkingSource failing(cut, bytes.size(), media_bytes::ReadResult::Failed);
    EXPECT_EQ(readBwfTimecode(failing).status, "io_error");

    TempDir dir;
    EXPECT_EQ(readBwfTimecode(dir.file("missing.wav")).status, "io_error");
    // A folder is reported like a missing file, as io_error.
    EXPECT_EQ(readBwfTimecode(dir.path()).status, "io_error");
    // Four readable bytes are a content problem, so the status is not_wave and not io_error.
    ASSERT_TRUE(writeFile(dir.file("short.wav"), "RIFF"));
    EXPECT_EQ(readBwfTimecode(dir.file("short.wav")).status, "not_wave");
}

TEST(BwfReader, ReadsWhatFfmpegWrites)
{
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    for (const char* layout : {"riff", "rf64"}) {
        SCOPED_TRACE(layout);
        const std::string path = dir.file(std::string(layout) + ".wav");
        // 0.2 s at 48000 Hz gives the 9600 samples expected below.
        std::vector<std::string> args{"-f", "lavfi", "-i", "sine=d=0.2:r=48000", "-write_bext", "1",
                                      "-metadata", "time_reference=172800000", "-metadata",
                                      "description=sSPEED=025.00-ND", "-c:a", "pcm_s24le"};
        // Forces the RF64 layout, which so short a file would not otherwise need.
        if (std::string(layout) == "rf64") args.insert(args.end(), {"-rf64", "always"});
        // The output path goes last because ffmpeg applies options to the file that follows them.
        args.push_back(path);
        ASSERT_TRUE(runFfmpeg(args));
        const BwfTimecodeResult r = readBwfTimecode(path);
        EXPECT_EQ(r.status, "valid");
        EXPECT_EQ(r.label, "01:00:00:00");
        EXPECT_EQ(r.sampleCount, 9600);
        EXPECT_EQ(r.bextSpeed, "025.00-ND");
    }
}

}  // namespace
