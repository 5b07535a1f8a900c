/*
 * Reads rotation, duration and codec facts from a single FFmpeg stream and turns them into plain
 * values or text. Rotation prefers the display matrix and looks at the "rotate" tag only when
 * there is no matrix; both sources end in normalizeRotation, which accepts near-right angles only.
 * The functions share no state, and bad input comes back as an empty optional, false, 0 or a
 * message.
 */
#include "ffmpegDecoder/stream_info.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
}

#include "define/log.h"

namespace {

// The display matrix of a stream: in the codec parameters from FFmpeg 6.1 on, in the
// stream's own side data before.
const uint8_t* displayMatrixOf(const AVStream* stream, std::size_t& size)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                           stream->codecpar->nb_coded_side_data,
                                                           AV_PKT_DATA_DISPLAYMATRIX);
    if (!data) return nullptr;
    size = data->size;
    return data->data;
#else
    size_t found = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &found);
    size = found;
    return data;
#endif
}

const char* rotateTagText(const AVStream* stream)
{
    const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0);
    if (!tag || !tag->value || !*tag->value) return nullptr;
    return tag->value;
}

}  // namespace

// Folds the angle into 0..360, rounds to the nearest quarter turn and folds again, since rounding
// can reach 360. So -90 gives 270, 359.5 gives 0, and 45 rounds to 90 but is refused for being 45
// degrees off.
std::optional<int32_t> normalizeRotation(double x)
{
    if (!std::isfinite(x)) return std::nullopt;
    double a = std::fmod(x, 360.0);
    if (a < 0) a += 360.0;
    double b = std::round(a / 90.0) * 90.0;
    b = std::fmod(b, 360.0);
    const double d = std::fabs(a - b);
    // The distance is measured around the circle: 359.5 and 0 differ by 359.5 directly but by only
    // 0.5 the other way.
    if (std::min(d, 360.0 - d) > 1.0) return std::nullopt;
    return static_cast<int32_t>(b);
}

std::optional<double> parseRotateTag(const char* text)
{
    if (!text || !*text) return std::nullopt;
    // strtod's decimal form; hexadecimal, infinity and NaN are not rotation texts.
    const char* p = text;
    while (*p && std::strchr(" \t\n\v\f\r", *p)) ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    // Requiring a digit, or a point followed by one, keeps strtod from accepting words such as
    // "inf" or "nan".
    if (!(std::isdigit(static_cast<unsigned char>(*q)) || (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1])))))
        return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || errno == ERANGE) return std::nullopt;
    while (*end && std::strchr(" \t\n\v\f\r", *end)) ++end;
    // Text left after the number rejects the whole tag, so "90deg" yields nothing.
    if (*end) return std::nullopt;
    return value;
}

std::optional<double> rotateTagValue(const AVStream* stream)
{
    return parseRotateTag(rotateTagText(stream));
}

int32_t displayRotationForStream(const AVStream* stream, const std::string& path)
{
    std::size_t size = 0;
    if (const uint8_t* matrix = displayMatrixOf(stream, size)) {
        // The matrix is nine 32-bit integers, 36 bytes; anything shorter would make the copy below
        // read past its end.
        if (size < 36) {
            LOG_WARN("VIDEO_DISPLAY_MATRIX_INVALID path: {} stream: {} size: {} rotation: 0", path, stream->index, size);
            return 0;
        }
        int32_t m[9];
        std::memcpy(m, matrix, sizeof m);
        const double r = av_display_rotation_get(m);
        // FFmpeg reports the angle counterclockwise, hence the sign change: 90 becomes -90 and
        // then 270. A singular matrix gives NaN, which normalizeRotation refuses. A matrix that
        // fails here yields 0 without trying the tag.
        if (const auto rotation = normalizeRotation(-r)) return *rotation;
        LOG_WARN("VIDEO_DISPLAY_MATRIX_NON_ORTHOGONAL path: {} stream: {} counterClockwiseRotation: {} rotation: 0",
                 path, stream->index, r);
        return 0;
    }
    const char* tag = rotateTagText(stream);
    if (!tag) return 0;
    if (const auto value = parseRotateTag(tag)) {
        if (const auto rotation = normalizeRotation(*value)) return *rotation;
    }
    LOG_WARN("VIDEO_ROTATE_TAG_INVALID path: {} stream: {} value: {} rotation: 0", path, stream->index, tag);
    return 0;
}

bool streamDurationSeconds(const AVStream* stream, double& seconds)
{
    const int64_t micro = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
    // An unset duration is a large negative number, so it ends here too and leaves seconds
    // untouched.
    if (micro < 1) return false;
    seconds = static_cast<double>(micro) / 1000000.0;
    return true;
}

std::string trimSpaces(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Actually opens a decoder with the stream's parameters, because a codec may be known and still
// refuse them. The trial context is freed on success and failure alike, before the result is
// examined.
std::string decoderProblem(const AVCodecParameters* par)
{
    if (!par) return "decoder_not_found";
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return "decoder_not_found";
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return "decoder_open_failed: out of memory";
    int result = avcodec_parameters_to_context(ctx, par);
    if (result >= 0) result = avcodec_open2(ctx, codec, nullptr);
    avcodec_free_context(&ctx);
    if (result < 0) return "decoder_open_failed: " + ffmpegErrorText(result);
    return {};
}

std::string ffmpegErrorText(int code)
{
    char text[64] = {0};
    av_strerror(code, text, sizeof(text) - 1);
    return text;
}

std::string fourCCText(uint32_t tag)
{
    char text[AV_FOURCC_MAX_STRING_SIZE] = {0};
    av_fourcc_make_string(text, tag);
    return text;
}
