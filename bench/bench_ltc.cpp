// The audio-timecode stage of an import, against libltc's decoder on the same samples.
//
// Each fixture is an 8-channel 48 kHz 16-bit WAVE file, as a production sound
// recorder writes it: programme sound on channels 1 to 6 (boom, lavaliers, a mix,
// low-level hiss), digital silence on 7 and LTC on 8. The LTC comes from two
// generators: our own biphase-mark generator (tests/support/ltc_signal) and libltc's
// encoder (unsigned 8-bit output, converted to signed 16-bit), at 25, 29.97 drop-frame
// and 30 fps. The file is read by the import's own reading pass, so the samples are
// exactly those of the packet budget; then:
//   - our stage: calculteAudioTC over all 8 channels, as the import runs it (logging on);
//   - libltc: ltc_decoder_write_s16 on the same 8 channels, in 4096-sample chunks.
// Both results are checked against the generator's truth.
//
// What both sides agree on first: an LTC word labels the video frame during which it
// is sent, and it starts at the level change that opens its bit 0 (the sample where
// the frame starts). Our side reads word starts from the bit slicer (the end of the
// last sync-word bit), libltc's from LTCFrameExt::off_start. The start timecode of a
// file is the label of the frame holding its first sample; every fixture starts a
// word at sample 0, so it is the first word's label.
//
// Goal: the right start timecode, user bits and rate on every fixture, in less time
// than libltc takes for the same samples. Also shown, outside the goal: the start
// timecode our stage gives for files that start part of the way into a word.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <ltc.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "define/audio_timecode.h"
#include "define/log.h"
#include "define/records.h"
#include "ffmpegDecoder/audio_track_reader.h"
#include "ltc_signal.h"

#include "quiet_stdout.h"

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 8;
constexpr int kLtcChannel = 7;          // 0-based: channel 8
constexpr double kFileSeconds = 8.0;    // longer than the packet budget covers
constexpr std::size_t kLibltcChunk = 4096;

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------
// Truth and results

struct Truth {
    std::map<std::string, int64_t> wordStarts;  // label -> first sample
    std::string startTC;
    std::string ubits;
    bool df = false;
    double fps = 0;
};

struct Result {
    bool found = false;
    std::vector<int> channels;  // 0-based channels on which timecode was found
    std::string startTC;
    std::string ubits;
    bool df = false;
    double fps = 0;
    int wordsChecked = 0;
    int wordsWrong = 0;   // label not sent, or start off by half a bit cell or more
    int64_t maxDelta = 0;  // samples, over the words checked
};

std::string ubitsText(const std::array<uint8_t, 8>& g)
{
    // Groups 8 and 7, 6 and 5, 4 and 3, 2 and 1, each as one upper-case hex digit.
    return fmt::format("{:X}{:X}:{:X}{:X}:{:X}{:X}:{:X}{:X}", g[7], g[6], g[5], g[4], g[3], g[2], g[1], g[0]);
}

struct Fixture {
    std::string name;
    int fpsNum = 25;
    int fpsDen = 1;
    bool df = false;
    std::vector<int16_t> ltc;  // the LTC channel, kFileSeconds long
    Truth truth;
};

int nominalOf(const Fixture& f)
{
    return static_cast<int>(std::lround(static_cast<double>(f.fpsNum) / f.fpsDen));
}

// ---------------------------------------------------------------------------------
// The two generators

Fixture ourGenerator(const std::string& name, int fpsNum, int fpsDen, bool df, ltc_signal::Timecode start,
                     std::array<uint8_t, 8> userBits)
{
    ltc_signal::Spec spec;
    spec.fpsNum = fpsNum;
    spec.fpsDen = fpsDen;
    spec.dropFrame = df;
    spec.start = start;
    spec.userBits = userBits;
    spec.sampleRate = kSampleRate;
    spec.seconds = kFileSeconds;
    spec.amplitude = 0.25;  // -12 dBFS
    Fixture f;
    f.name = name;
    f.fpsNum = fpsNum;
    f.fpsDen = fpsDen;
    f.df = df;
    f.ltc = ltc_signal::toInt16(ltc_signal::generate(spec));
    f.ltc.resize(static_cast<std::size_t>(kFileSeconds * kSampleRate), 0);
    for (const ltc_signal::FrameTruth& w : ltc_signal::frames(spec))
        f.truth.wordStarts.emplace(ltc_signal::text(w.label), w.firstSample);
    f.truth.startTC = ltc_signal::text(start);
    f.truth.ubits = ubitsText(userBits);
    f.truth.df = df;
    f.truth.fps = static_cast<double>(fpsNum) / fpsDen;
    return f;
}

ltc_signal::Timecode fromSmpte(const SMPTETimecode& t)
{
    return {t.hours, t.mins, t.secs, t.frame};
}

Fixture libltcGenerator(const std::string& name, int fpsNum, int fpsDen, LTC_TV_STANDARD standard,
                        ltc_signal::Timecode start, unsigned long userBits)
{
    Fixture f;
    f.name = name;
    f.fpsNum = fpsNum;
    f.fpsDen = fpsDen;
    const double fps = static_cast<double>(fpsNum) / fpsDen;
    LTCEncoder* encoder = ltc_encoder_create(kSampleRate, fps, standard, 0);
    if (!encoder) return f;
    ltc_encoder_set_volume(encoder, -12.0);
    SMPTETimecode tc{};
    std::snprintf(tc.timezone, sizeof tc.timezone, "+0000");
    tc.hours = static_cast<unsigned char>(start.hours);
    tc.mins = static_cast<unsigned char>(start.minutes);
    tc.secs = static_cast<unsigned char>(start.seconds);
    tc.frame = static_cast<unsigned char>(start.frames);
    ltc_encoder_set_timecode(encoder, &tc);
    ltc_encoder_set_user_bits(encoder, userBits);

    LTCFrame frame{};
    ltc_encoder_get_frame(encoder, &frame);
    f.df = frame.dfbit != 0;
    const std::array<uint8_t, 8> groups = {
        static_cast<uint8_t>(frame.user1), static_cast<uint8_t>(frame.user2), static_cast<uint8_t>(frame.user3),
        static_cast<uint8_t>(frame.user4), static_cast<uint8_t>(frame.user5), static_cast<uint8_t>(frame.user6),
        static_cast<uint8_t>(frame.user7), static_cast<uint8_t>(frame.user8)};

    const auto total = static_cast<std::size_t>(kFileSeconds * kSampleRate);
    f.ltc.reserve(total + static_cast<std::size_t>(kSampleRate / fps) + 2);
    bool first = true;
    while (f.ltc.size() < total) {
        ltc_encoder_get_timecode(encoder, &tc);
        const std::string label = ltc_signal::text(fromSmpte(tc));
        if (first) f.truth.startTC = label;
        first = false;
        f.truth.wordStarts.emplace(label, static_cast<int64_t>(f.ltc.size()));
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t* buffer = nullptr;
        const int size = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
        for (int i = 0; i < size; ++i) f.ltc.push_back(static_cast<int16_t>((static_cast<int>(buffer[i]) - 128) * 256));
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    f.ltc.resize(total);
    f.truth.ubits = ubitsText(groups);
    f.truth.df = f.df;
    f.truth.fps = fps;
    return f;
}

// ---------------------------------------------------------------------------------
// Programme sound on the other channels

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next()  // -1 .. 1
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    uint64_t state_;
};

// Band-limited noise in syllable-like bursts: what a boom or a lavalier picks up.
std::vector<int16_t> speechLike(std::size_t count, uint64_t seed, double level)
{
    Random random(seed);
    std::vector<int16_t> out(count);
    const double a = 1.0 - std::exp(-2.0 * M_PI * 900.0 / kSampleRate);
    double y1 = 0;
    double y2 = 0;
    const double phase = random.next() * M_PI;
    for (std::size_t i = 0; i < count; ++i) {
        y1 += a * (random.next() - y1);
        y2 += a * (y1 - y2);
        const double t = static_cast<double>(i) / kSampleRate;
        const double syllable = std::max(0.0, std::sin(2.0 * M_PI * 3.3 * t + phase));
        const double envelope = 0.05 + 0.95 * syllable * syllable;
        out[i] = static_cast<int16_t>(std::clamp(level * 6.0 * envelope * y2, -1.0, 1.0) * 32767.0);
    }
    return out;
}

// A few LSB of white noise: an open but quiet input.
std::vector<int16_t> hiss(std::size_t count, uint64_t seed)
{
    Random random(seed);
    std::vector<int16_t> out(count);
    for (auto& s : out) s = static_cast<int16_t>(std::lround(random.next() * 3.0));
    return out;
}

std::vector<std::vector<int16_t>> programme(std::size_t count)
{
    std::vector<std::vector<int16_t>> ch(kChannels);
    ch[0] = speechLike(count, 1, 0.20);  // boom
    ch[1] = speechLike(count, 2, 0.12);  // lavaliers
    ch[2] = speechLike(count, 3, 0.10);
    ch[3] = speechLike(count, 4, 0.08);
    ch[4].resize(count);                  // mix of boom and first lavalier
    for (std::size_t i = 0; i < count; ++i)
        ch[4][i] = static_cast<int16_t>((static_cast<int>(ch[0][i]) + ch[1][i]) / 2);
    ch[5] = hiss(count, 6);
    ch[6].assign(count, 0);               // digital silence
    return ch;
}

// ---------------------------------------------------------------------------------
// The import's reading pass: the samples the packet budget gives

struct Window {
    AudioTrackSamples entry;
    double readSeconds = 0;
};

std::optional<Window> readWindow(const std::string& path)
{
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    if (avformat_find_stream_info(fc, nullptr) < 0) {
        avformat_close_input(&fc);
        return std::nullopt;
    }
    AudioReadSource source;
    source.formatContext = fc;
    source.path = path;
    int resultCode = 0;
    source.resultCode = &resultCode;
    for (unsigned i = 0; i < fc->nb_streams; ++i)
        if (fc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) source.fileAudioStreams.push_back(i);
    MediaFileInfo record;
    const auto begin = Clock::now();
    std::vector<AudioTrackSamples> entries =
        readAudioTrackDataAndFirstFrame(source, source.fileAudioStreams, true, &record, 360, 200);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    avformat_close_input(&fc);
    if (entries.size() != 1 || entries[0].sampleType != AudioTrackSamples::Int16 || !entries[0].samplesInt16)
        return std::nullopt;
    return Window{entries[0], seconds};
}

// ---------------------------------------------------------------------------------
// Decoding

template <typename F>
double medianSeconds(int reps, F&& run)
{
    run();  // warm-up
    std::vector<double> times;
    for (int r = 0; r < reps; ++r) {
        const auto begin = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The stage as the import runs it on one track of an audio-only file (picture rate 0).
MediaFileInfo runStage(const std::vector<std::vector<int16_t>>& samples, int32_t sampleRate, int32_t channel,
                       const std::string& path, std::vector<int32_t>& found)
{
    MediaFileInfo record;
    record.sourceURL = path;
    found = calculteAudioTC(samples, record, sampleRate, nullptr, channel, path);
    return record;
}

// Word starts as our bit slicer sees them, with the run limits the stage uses for a
// file without picture rate (bits timed at 25 fps).
void checkOurWords(const std::vector<int16_t>& samples, int32_t sampleRate, const Truth& truth, Result& r)
{
    const float m = static_cast<float>(sampleRate) / 25.0f / 80.0f;
    const auto longRun = static_cast<int32_t>(m * 0.6666667f);
    const auto shortRun = static_cast<int32_t>(m * 0.33333334f);
    std::vector<uint64_t> bitEnds;
    const std::string bits = LtcBitSlicer(samples, longRun, shortRun, bitEnds);
    const double halfCell = static_cast<double>(sampleRate) / truth.fps / 160.0;
    for (std::size_t p = bits.find(LtcSyncWord); p != std::string::npos;
         p = bits.find(LtcSyncWord, p + LtcSyncWord.size())) {
        const std::size_t b = p + LtcSyncWord.size();
        if (b + 64 > bits.size()) break;
        std::string tc;
        std::string ubits;
        bool df = false;
        getAudioTCAndAudioUbits(std::string_view(bits).substr(b, 64), tc, ubits, df);
        const auto start = static_cast<int64_t>(bitEnds[b - 1]);  // the change that opens bit 0
        ++r.wordsChecked;
        const auto sent = truth.wordStarts.find(tc);
        if (sent == truth.wordStarts.end()) {
            ++r.wordsWrong;
            continue;
        }
        const int64_t delta = start - sent->second;
        r.maxDelta = std::max(r.maxDelta, std::abs(delta));
        if (std::abs(static_cast<double>(delta)) >= halfCell) ++r.wordsWrong;
    }
}

struct LibltcWord {
    ltc_signal::Timecode label;
    std::array<uint8_t, 8> groups{};
    bool df = false;
    int64_t start = 0;
};

std::vector<LibltcWord> libltcDecode(std::vector<short>& samples, int apv)
{
    std::vector<LibltcWord> words;
    LTCDecoder* decoder = ltc_decoder_create(apv, 32);
    if (!decoder) return words;
    LTCFrameExt frame{};
    for (std::size_t pos = 0; pos < samples.size(); pos += kLibltcChunk) {
        const std::size_t size = std::min(kLibltcChunk, samples.size() - pos);
        ltc_decoder_write_s16(decoder, samples.data() + pos, size, static_cast<ltc_off_t>(pos));
        while (ltc_decoder_read(decoder, &frame)) {
            SMPTETimecode tc{};
            ltc_frame_to_time(&tc, &frame.ltc, 0);
            LibltcWord w;
            w.label = fromSmpte(tc);
            w.groups = {static_cast<uint8_t>(frame.ltc.user1), static_cast<uint8_t>(frame.ltc.user2),
                        static_cast<uint8_t>(frame.ltc.user3), static_cast<uint8_t>(frame.ltc.user4),
                        static_cast<uint8_t>(frame.ltc.user5), static_cast<uint8_t>(frame.ltc.user6),
                        static_cast<uint8_t>(frame.ltc.user7), static_cast<uint8_t>(frame.ltc.user8)};
            w.df = frame.ltc.dfbit != 0;
            w.start = frame.off_start;
            words.push_back(w);
        }
    }
    ltc_decoder_free(decoder);
    return words;
}

// libltc's words of one channel read the way a user of libltc would: the rate from the
// spacing of the words, the start timecode by counting back from the first word.
void libltcResult(const std::vector<LibltcWord>& words, int channel, const Fixture& f, Result& r)
{
    if (words.size() < 2) return;
    const int nominal = nominalOf(f);
    const LibltcWord& a = words.front();
    const LibltcWord& b = words.back();
    // Frames between the two words, across midnight when the labels wrap.
    const int64_t day = ltc_signal::toFrameCount({24, 0, 0, 0}, nominal, a.df);
    const int64_t frames = ((ltc_signal::toFrameCount(b.label, nominal, a.df) -
                             ltc_signal::toFrameCount(a.label, nominal, a.df)) % day + day) % day;
    if (frames <= 0) return;
    const double samplesPerFrame = static_cast<double>(b.start - a.start) / static_cast<double>(frames);
    r.channels.push_back(channel);
    if (r.found) return;  // the first channel with timecode gives the result
    r.found = true;
    r.fps = kSampleRate / samplesPerFrame;
    // The frame holding sample 0, with one bit cell of slack for the approximate word start.
    const auto back =
        static_cast<int64_t>(std::ceil(static_cast<double>(a.start) / samplesPerFrame - 1.0 / 80.0));
    const int64_t start = ((ltc_signal::toFrameCount(a.label, nominal, a.df) - back) % day + day) % day;
    r.startTC = ltc_signal::text(ltc_signal::fromFrameCount(start, nominal, a.df));
    r.ubits = ubitsText(a.groups);
    r.df = a.df;
    const double halfCell = samplesPerFrame / 160.0;
    for (const LibltcWord& w : words) {
        ++r.wordsChecked;
        const auto sent = f.truth.wordStarts.find(ltc_signal::text(w.label));
        if (sent == f.truth.wordStarts.end()) {
            ++r.wordsWrong;
            continue;
        }
        const int64_t delta = w.start - sent->second;
        r.maxDelta = std::max(r.maxDelta, std::abs(delta));
        if (std::abs(static_cast<double>(delta)) >= halfCell) ++r.wordsWrong;
    }
}

bool correct(const Result& r, const Truth& t)
{
    return r.found && r.channels == std::vector<int>{kLtcChannel} && r.startTC == t.startTC && r.ubits == t.ubits &&
           r.df == t.df && std::fabs(r.fps - t.fps) < 0.005 && r.wordsWrong == 0 && r.wordsChecked > 0;
}

std::string channelList(const std::vector<int>& channels)
{
    if (channels.empty()) return "-";
    std::vector<int> numbers;
    for (int c : channels) numbers.push_back(c + 1);
    return fmt::format("{}", fmt::join(numbers, ","));
}

// A recorder file seldom starts on a frame boundary. For files that start part of the
// way into a word, the start timecode our stage gives (not part of the goal: the
// fixtures above start on a word). LTC at 25 fps from our generator, one channel.
void startPhases(const QuietStdout& out, std::size_t windowSamples)
{
    constexpr int kFrame = kSampleRate / 25;
    ltc_signal::Spec spec;
    spec.start = {10, 0, 0, 0};
    spec.seconds = kFileSeconds + 1.0;
    spec.amplitude = 0.25;
    const std::vector<int16_t> signal = ltc_signal::toInt16(ltc_signal::generate(spec));
    const int64_t first = ltc_signal::toFrameCount(spec.start, 25, false);
    out.print("\nfile starting inside a word (25 fps; not part of the goal):\n");
    out.print("{:>14} {:<14} {:<14} {:<11}\n", "sample 0 at", "frame holding", "next frame", "vantor");
    for (const double part : {0.0, 0.01, 0.25, 0.5, 0.75, 0.99}) {
        const auto cut = static_cast<std::size_t>(std::lround(part * kFrame)) + 2 * kFrame;
        const std::vector<std::vector<int16_t>> one{std::vector<int16_t>(
            signal.begin() + static_cast<std::ptrdiff_t>(cut),
            signal.begin() + static_cast<std::ptrdiff_t>(std::min(signal.size(), cut + windowSamples)))};
        const auto holding = ltc_signal::fromFrameCount(first + static_cast<int64_t>(cut / kFrame), 25, false);
        const auto next =
            ltc_signal::fromFrameCount(first + static_cast<int64_t>((cut + kFrame - 1) / kFrame), 25, false);
        std::vector<int32_t> found;
        const MediaFileInfo record = runStage(one, kSampleRate, -1, "phase", found);
        out.print("{:>12.2f} f {:<14} {:<14} {:<11}\n", part, ltc_signal::text(holding), ltc_signal::text(next),
                  record.timeCode.audioTC.empty() ? "-" : record.timeCode.audioTC);
    }
}

}  // namespace

int main()
{
    QuietStdout out;
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "clavory-bench-ltc-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        out.print("bench_ltc: cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::filesystem::path home = std::filesystem::current_path(ec);
    // The library log goes to logs/vantor.log below the working directory, as in an import.
    std::filesystem::current_path(dir, ec);
    initLogger();

    std::vector<Fixture> fixtures;
    fixtures.push_back(ourGenerator("ours 25", 25, 1, false, {10, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}));
    fixtures.push_back(ourGenerator("ours 29.97 DF", 30000, 1001, true, {1, 0, 59, 24}, {5, 0, 9, 1, 2, 1, 4, 2}));
    fixtures.push_back(ourGenerator("ours 30", 30, 1, false, {23, 59, 57, 0}, {9, 9, 0, 0, 3, 1, 7, 0}));
    fixtures.push_back(libltcGenerator("libltc 25", 25, 1, LTC_TV_625_50, {14, 30, 0, 0}, 0x87654321ul));
    fixtures.push_back(libltcGenerator("libltc 29.97 DF", 30000, 1001, LTC_TV_525_60, {9, 8, 59, 20}, 0x12345678ul));
    fixtures.push_back(libltcGenerator("libltc 30", 30, 1, LTC_TV_1125_60, {0, 0, 0, 0}, 0x24051900ul));

    // Every fixture's file, read by the import's reading pass.
    const std::size_t fileSamples = static_cast<std::size_t>(kFileSeconds * kSampleRate);
    std::vector<std::vector<int16_t>> channels = programme(fileSamples);
    std::vector<Window> windows;
    for (const Fixture& f : fixtures) {
        channels[kLtcChannel] = f.ltc;
        const std::string path = (dir / "take.wav").string();
        std::optional<Window> window;
        if (ltc_signal::writeWav(path, channels, kSampleRate)) window = readWindow(path);
        std::filesystem::remove(path, ec);
        if (!window || window->entry.samplesInt16->size() != static_cast<std::size_t>(kChannels)) {
            out.print("bench_ltc: {}: the reading pass gave no 8-channel 16-bit track\n", f.name);
            return 1;
        }
        windows.push_back(std::move(*window));
    }
    const std::size_t count = (*windows[0].entry.samplesInt16)[0].size();
    const double windowSeconds = static_cast<double>(count) / kSampleRate;

    out.print("LTC stage of an import vs libltc {} on the same samples\n", LIBLTC_VERSION);
    out.print("track: {} channels, {} Hz, 16-bit WAVE ({:.0f} s), LTC on channel {}; our stage examines every "
              "channel\n",
              kChannels, kSampleRate, kFileSeconds, kLtcChannel + 1);
    out.print("packet window: {} samples per channel ({:.3f} s); reading pass {:.2f} ms; effective rate {} Hz\n",
              count, windowSeconds, windows[0].readSeconds * 1e3, windows[0].entry.effective);
    out.print("word start: the level change opening bit 0; start TC: label of the frame holding sample 0\n\n");
    out.print("{:<16} {:<7} {:>5} {:<11} {:<11} {:>2} {:>8} {:>9} {:>6} {:>9} {:>8} {:>9} {:>8}\n", "fixture",
              "decoder", "ch", "start TC", "ubits", "DF", "fps", "words", "max d", "8ch ms", "x rt", "ltc-ch ms",
              "x rt");

    bool allCorrect = true;
    bool allFaster = true;
    double oursTotal = 0;
    double libltcTotal = 0;
    std::vector<double> oursPerChannel(kChannels, 0.0);
    std::vector<double> libltcPerChannel(kChannels, 0.0);
    for (std::size_t k = 0; k < fixtures.size(); ++k) {
        const Fixture& f = fixtures[k];
        const auto& samples = *windows[k].entry.samplesInt16;
        const int32_t rate = windows[k].entry.effective;
        const std::string path = (dir / "take.wav").string();

        // Ours: the stage as the import runs it.
        Result ours;
        std::vector<int32_t> found;
        const MediaFileInfo record = runStage(samples, rate, -1, path, found);
        ours.found = !record.timeCode.audioTC.empty();
        ours.channels.assign(found.begin(), found.end());
        ours.startTC = record.timeCode.audioTC;
        ours.ubits = record.timeCode.audioUbits;
        ours.df = record.timeCode.isDFAudioTC;
        ours.fps = record.timeCode.audioTcFPS;
        checkOurWords(samples[kLtcChannel], rate, f.truth, ours);
        const double oursAll = medianSeconds(15, [&] { runStage(samples, rate, -1, path, found); });
        const double oursOne = medianSeconds(15, [&] { runStage(samples, rate, kLtcChannel, path, found); });

        // libltc, on the very same samples. Like our stage, it is told nothing of the rate
        // beforehand: its starting guess is 25 fps.
        std::vector<std::vector<short>> copies(samples.size());
        for (std::size_t c = 0; c < samples.size(); ++c) copies[c].assign(samples[c].begin(), samples[c].end());
        const int apv = kSampleRate / 25;
        Result theirs;
        for (std::size_t c = 0; c < copies.size(); ++c)
            libltcResult(libltcDecode(copies[c], apv), static_cast<int>(c), f, theirs);
        const double libltcAll = medianSeconds(5, [&] {
            for (auto& channel : copies) libltcDecode(channel, apv);
        });
        const double libltcOne = medianSeconds(5, [&] { libltcDecode(copies[kLtcChannel], apv); });

        for (int c = 0; c < kChannels; ++c) {
            oursPerChannel[c] += medianSeconds(5, [&] { runStage(samples, rate, c, path, found); });
            libltcPerChannel[c] += medianSeconds(3, [&] { libltcDecode(copies[c], apv); });
        }

        const bool oursOk = correct(ours, f.truth);
        const bool theirsOk = correct(theirs, f.truth);
        allCorrect = allCorrect && oursOk;
        allFaster = allFaster && oursAll < libltcAll;
        oursTotal += oursAll;
        libltcTotal += libltcAll;

        out.print("{:<16} {:<7} {:>5} {:<11} {:<11} {:>2} {:>8.3f} {:>9}\n", f.name, "truth", kLtcChannel + 1,
                  f.truth.startTC, f.truth.ubits, f.truth.df ? 1 : 0, f.truth.fps, f.truth.wordStarts.size());
        const auto row = [&](const char* who, const Result& r, double all, double one, bool ok) {
            out.print("{:<16} {:<7} {:>5} {:<11} {:<11} {:>2} {:>8.4f} {:>9} {:>6} {:>9.3f} {:>8.0f} {:>9.3f} {:>8.0f} "
                      "{}\n",
                      "", who, channelList(r.channels), r.found ? r.startTC : "-", r.found ? r.ubits : "-",
                      r.df ? 1 : 0, r.fps, fmt::format("{}/{}", r.wordsChecked - r.wordsWrong, r.wordsChecked),
                      r.maxDelta, all * 1e3, windowSeconds / all, one * 1e3, windowSeconds / one,
                      ok ? "ok" : "WRONG");
        };
        row("vantor", ours, oursAll, oursOne, oursOk);
        row("libltc", theirs, libltcAll, libltcOne, theirsOk);
    }

    out.print("\ntruth words: words sent in the whole file; words: words read / of those, matching a sent label "
              "within half a bit cell\n");
    out.print("max d: largest word-start error in samples; x rt: window length over time (8ch: the whole track, "
              "ltc-ch: the LTC channel alone)\n");
    const char* content[kChannels] = {"boom", "lav 1", "lav 2", "lav 3", "mix", "hiss", "silence", "LTC"};
    out.print("\nmean ms per channel over the fixtures:\n{:<8}", "");
    for (int c = 0; c < kChannels; ++c) out.print(" {:>8}", content[c]);
    out.print("\n{:<8}", "vantor");
    for (int c = 0; c < kChannels; ++c) out.print(" {:>8.3f}", oursPerChannel[c] * 1e3 / fixtures.size());
    out.print("\n{:<8}", "libltc");
    for (int c = 0; c < kChannels; ++c) out.print(" {:>8.3f}", libltcPerChannel[c] * 1e3 / fixtures.size());
    out.print("\n");
    startPhases(out, count);
    out.print("\ntotal over the fixtures, 8 channels: vantor {:.3f} ms, libltc {:.3f} ms (libltc takes {:.1f}x "
              "as long)\n",
              oursTotal * 1e3, libltcTotal * 1e3, libltcTotal / oursTotal);
    out.print("goal: right start TC, user bits and rate on every fixture: {}; faster than libltc on every fixture: "
              "{}\n",
              allCorrect ? "met" : "NOT MET", allFaster ? "met" : "NOT MET");

    std::filesystem::current_path(home, ec);
    std::filesystem::remove_all(dir, ec);
    return allCorrect && allFaster ? 0 : 1;
}
