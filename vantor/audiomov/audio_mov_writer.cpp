// The audio MOV writer: one audio stream of a media file remuxed into MOV without
// re-encoding. Every FFmpeg object lives in an owner that releases it on every road
// out, and the file is only given its final name once it is complete.

#include "audiomov/audio_mov_writer.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include "audiomov/mov_box_reader.h"
#include "define/log.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMaxSampleDescription = 16u * 1024u * 1024u;
constexpr int64_t kMaxBoxSize = 0xFFFFFFFFll;
// The MOV is written under movPath + this suffix and renamed when complete.
constexpr const char* kPartialSuffix = ".partial";

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputCloser>;

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputContext = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

// An option dictionary freed when it goes out of scope (FFmpeg frees it only on success paths).
struct Options {
    AVDictionary* dict = nullptr;
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { free(); }
    void free() { av_dict_free(&dict); }
};

// The temporary file a MOV is written into: once opened, removed again unless it was
// moved onto its final name.
class PartialFile {
public:
    explicit PartialFile(const fs::path& path) : path_(path) {}
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile()
    {
        if (!opened_) return;
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    void opened() { opened_ = true; }
    void moveTo(const fs::path& target)
    {
        fs::rename(path_, target);
        opened_ = false;
    }

private:
    fs::path path_;
    bool opened_ = false;
};

fs::path utf8Path(const std::string& text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

InputContext openInput(const std::string& path, AVDictionary** options, const std::string& step)
{
    AVFormatContext* raw = nullptr;
    const int result = avformat_open_input(&raw, path.c_str(), nullptr, options);
    InputContext input(raw);  // null when the open failed (FFmpeg freed it then)
    checkAv(result, step);
    return input;
}

// The container index of the ordinal-th audio stream, or -1.
int findAudioStream(const AVFormatContext* input, int32_t ordinal)
{
    int32_t seen = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (seen == ordinal) return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

// Only the copied stream is demuxed: the packets of every other stream are skipped
// by the demuxer instead of being read and thrown away.
void discardOtherStreams(AVFormatContext* input, int keep)
{
    for (unsigned i = 0; i < input->nb_streams; ++i)
        input->streams[i]->discard = static_cast<int>(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool readAt(std::istream& stream, uint64_t offset, std::string& bytes)
{
    if (offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
    stream.clear();
    if (!stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg)) return false;
    const auto count = static_cast<std::streamsize>(bytes.size());
    return static_cast<bool>(stream.read(bytes.data(), count)) && stream.gcount() == count;
}

uint64_t fileSize(const fs::path& path)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) throw fs::filesystem_error("file_size", path, ec);
    return size;
}

void putBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

void checkAv(int32_t result, const std::string& step)
{
    if (result >= 0) return;
    char text[64] = {0};
    av_strerror(result, text, sizeof(text));
    throw std::runtime_error(step + ": " + text);
}

void AudioMovWriter(const std::string& sourcePath, int32_t audioTrackIndex, const std::string& movPath)
{
    InputContext input = openInput(sourcePath, nullptr, "Open source audio");
    checkAv(avformat_find_stream_info(input.get(), nullptr), "Read source audio");

    const int sourceIndex = findAudioStream(input.get(), audioTrackIndex);
    if (sourceIndex < 0) throw std::runtime_error("Source audio stream is missing");

    const bool opaque = input->streams[sourceIndex]->codecpar->codec_id == AV_CODEC_ID_NONE;
    if (opaque) {
        // FFmpeg cannot tell how an unknown codec's edit list maps to samples, so the
        // packets are taken as stored.
        input.reset();
        Options options;
        checkAv(av_dict_set(&options.dict, "ignore_editlist", "1", 0), "Set opaque audio demux options");
        input = openInput(sourcePath, &options.dict, "Reopen opaque source audio");
        options.free();
        checkAv(avformat_find_stream_info(input.get(), nullptr), "Read opaque source audio");
        if (sourceIndex >= static_cast<int>(input->nb_streams))
            throw std::runtime_error("Opaque source audio stream is missing");
    }
    AVStream* source = input->streams[sourceIndex];
    discardOtherStreams(input.get(), sourceIndex);

    const std::string partialPath = movPath + kPartialSuffix;
    PartialFile partial(utf8Path(partialPath));  // declared before the output, so it is closed first

    AVFormatContext* rawOutput = nullptr;
    const int created = avformat_alloc_output_context2(&rawOutput, nullptr, "mov", partialPath.c_str());
    OutputContext output(rawOutput);
    checkAv(created, "Create audio MOV");
    if (!output) throw std::bad_alloc();

    AVStream* target = avformat_new_stream(output.get(), nullptr);
    if (!target) throw std::bad_alloc();
    checkAv(avcodec_parameters_copy(target->codecpar, source->codecpar), "Copy audio codec");
    // A known codec gets the tag the muxer chooses; an opaque one keeps the source's.
    if (target->codecpar->codec_id != AV_CODEC_ID_NONE) target->codecpar->codec_tag = 0;
    target->time_base = source->time_base;

    checkAv(avio_open(&output->pb, partialPath.c_str(), AVIO_FLAG_WRITE), "Open audio MOV");
    partial.opened();
    checkAv(avformat_write_header(output.get(), nullptr), "Write audio MOV header");

    Packet packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    // The copy starts where the container starts, so a track that starts with it starts at 0.
    const AVRational microseconds{1, AV_TIME_BASE};
    const int64_t shift =
        input->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(input->start_time, microseconds, source->time_base);

    int64_t copied = 0;
    int result = 0;
    while ((result = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index != sourceIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
        av_packet_rescale_ts(packet.get(), source->time_base, target->time_base);
        packet->stream_index = target->index;
        packet->pos = -1;
        const int written = av_interleaved_write_frame(output.get(), packet.get());
        av_packet_unref(packet.get());
        checkAv(written, "Copy audio packet");
        ++copied;
    }
    if (result != AVERROR_EOF) checkAv(result, "Read audio packet");

    checkAv(av_write_trailer(output.get()), "Finish audio MOV");
    checkAv(avio_closep(&output->pb), "Close audio MOV");
    output.reset();
    input.reset();

    if (opaque) copyOpaqueSampleDescription(sourcePath, audioTrackIndex, partialPath);
    partial.moveTo(utf8Path(movPath));
    LOG_INFO("AUDIO_MOV_WRITTEN source: {} track: {} stream: {} opaque: {} packets: {} path: {}", sourcePath,
             audioTrackIndex, sourceIndex, opaque, copied, movPath);
}

void copyOpaqueSampleDescription(const std::string& sourcePath, int32_t audioTrackIndex, const std::string& movPath)
{
    const fs::path sourceFile = utf8Path(sourcePath);
    std::ifstream source(sourceFile, std::ios::binary);
    const MovBoxPath sourceBoxes = MovBoxReader::findAudioSampleEntry(source, fileSize(sourceFile), audioTrackIndex);
    const MovBox& sourceEntry = sourceBoxes.back();
    if (sourceEntry.size > kMaxSampleDescription)
        throw std::runtime_error("Opaque audio sample description is too large");
    std::string entry(sourceEntry.size, '\0');
    if (!readAt(source, sourceEntry.offset, entry))
        throw std::runtime_error("Cannot read opaque audio sample description");
    source.close();

    const fs::path movFile = utf8Path(movPath);
    std::fstream mov(movFile, std::ios::in | std::ios::out | std::ios::binary);
    const uint64_t movSize = fileSize(movFile);
    const MovBoxPath movBoxes = MovBoxReader::findAudioSampleEntry(mov, movSize, 0);
    const MovBox& moov = movBoxes.front();
    const MovBox& movEntry = movBoxes.back();

    // Only the movie box is rewritten; it may grow or shrink only when nothing follows it.
    if (moov.end() != movSize) throw std::runtime_error("Opaque audio MOV metadata must follow media data");
    const int64_t delta = static_cast<int64_t>(sourceEntry.size) - static_cast<int64_t>(movEntry.size);
    if (static_cast<int64_t>(moov.size) + delta > kMaxBoxSize)
        throw std::runtime_error("Opaque audio MOV metadata is too large");

    std::string buffer(moov.size, '\0');
    if (!readAt(mov, moov.offset, buffer)) throw std::runtime_error("Cannot read audio MOV metadata");
    buffer.replace(movEntry.offset - moov.offset, movEntry.size, entry);
    // Every enclosing box starts before the entry, so its offset in the buffer is unchanged.
    for (size_t i = 0; i + 1 < movBoxes.size(); ++i) {
        const MovBox& box = movBoxes[i];
        putBigEndian32(buffer, box.offset - moov.offset, static_cast<uint32_t>(static_cast<int64_t>(box.size) + delta));
    }

    mov.clear();
    if (!mov.seekp(static_cast<std::streamoff>(moov.offset), std::ios::beg) ||
        !mov.write(buffer.data(), static_cast<std::streamsize>(buffer.size())) || !mov.flush())
        throw std::runtime_error("Cannot preserve opaque audio metadata");
    mov.close();
    if (mov.fail()) throw std::runtime_error("Cannot close opaque audio MOV");

    // A shorter movie box leaves the tail of the old one behind; cut it off.
    std::error_code ec;
    fs::resize_file(movFile, moov.offset + buffer.size(), ec);
    if (ec) throw fs::filesystem_error("resize_file", movFile, ec);
}
