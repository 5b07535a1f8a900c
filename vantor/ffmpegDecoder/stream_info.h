#pragma once
// Small readings of one FFmpeg stream that the decoder's track table needs:
// display rotation (display matrix, else the "rotate" tag), durations, and
// text helpers.

#include <cstdint>
#include <optional>
#include <string>

struct AVStream;
struct AVCodecParameters;

// Clockwise display rotation of a video stream: 0, 90, 180 or 270. Invalid rotation
// data is logged as a warning and reads as 0.
int32_t displayRotationForStream(const AVStream* stream, const std::string& path);

// The nearest multiple of 90 in 0..270 when x (degrees) lies within one degree of it;
// nothing otherwise or when x is not finite.
std::optional<int32_t> normalizeRotation(double x);

// A "rotate" tag text read as a whole decimal number (surrounding white space allowed).
std::optional<double> parseRotateTag(const char* text);
// The stream's "rotate" tag, parsed as above; nothing when absent, empty or malformed.
std::optional<double> rotateTagValue(const AVStream* stream);

// The stream's duration in seconds when it is at least one microsecond.
bool streamDurationSeconds(const AVStream* stream, double& seconds);

// Empty when FFmpeg has a decoder for the stream's codec and it opens with the stream's
// parameters; otherwise why not: "decoder_not_found" or "decoder_open_failed: " and
// FFmpeg's reason.
std::string decoderProblem(const AVCodecParameters* par);

// FFmpeg's message for an error code.
std::string ffmpegErrorText(int code);

// The printable form of a codec tag ("avc1", "[0][0][0][0]" for zero bytes).
std::string fourCCText(uint32_t tag);

// The text between the first and the last character that is not a blank (" ").
std::string trimSpaces(const std::string& text);
