#pragma once
// Linear timecode (SMPTE 12M LTC) recorded as audio: slicing one channel's samples
// into biphase-mark bits, finding the 80-bit frames by their sync word, reading
// timecode and user bits, measuring the frame rate, and the timecode of the first
// sample of the channel.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "define/records.h"

// Bits 64 to 79 of every LTC frame, in transmission order.
inline constexpr std::string_view LtcSyncWord = "0011111111111101";

// Turns the samples of one channel into a text of '0' and '1', one per bit in
// transmission order. Only the sign of a sample matters. A level run longer than
// longRun samples ends a "0" cell; a run between shortRun and longRun is a half
// cell, two of which make a "1"; shorter runs are glitches and ignored.
// bitEnds[i] is the index of the sample at which bit i ended.
template <typename Sample>
std::string LtcBitSlicer(const std::vector<Sample>& samples, int32_t longRun, int32_t shortRun,
                         std::vector<uint64_t>& bitEnds);

// Reads bits with the first character as bit 0 (weight 1), the next weight 2, and so on.
int32_t binaryStringToInt(std::string_view bits);

// Reads the 64 data bits of one frame. tc is "HH:MM:SS:FF" or empty when a field is
// out of range (logged as a warning naming path); ubits is "87:65:43:21" by group,
// each group one upper-case hex digit ("4F:43:49:50").
void getAudioTCAndAudioUbits(std::string_view bits, std::string& tc, std::string& ubits, bool& isDF,
                             const std::string& path = {});

// Both rates positive and the larger exactly twice the smaller at four decimals:
// the video then counts twice the frames of its audio timecode (50p with 25 fps LTC).
bool IsTwiceRate(float a, float b);

// Moves an "HH:MM:SS:FF" timecode by a number of frames of the given rate. Drop-frame
// 29.97 and 59.94 material skips the labels drop frame skips; other rates count
// plainly. The result always uses ":" separators; empty when the text is unusable.
std::string ShiftAudioTimecode(const std::string& tc, int32_t frames, float fps, bool isDF);

// Decodes LTC on the channels of one track (samples[channel][index]). channel < 0
// examines every channel, else only that one. With fpsOut (the on-demand read) every
// decoded channel overwrites audioTC, audioUbits and isDFAudioTC of info and fpsOut
// gets the measured rate; without it (the import) the first channel fills the main
// fields and every later one appends an unlabelled audioTCExpand entry. Returns the
// 0-based channels on which a frame was decoded, in order. path names the file in
// the log.
template <typename Sample>
std::vector<int32_t> calculteAudioTC(const std::vector<std::vector<Sample>>& samples, MediaFileInfo& info,
                                     int32_t sampleRate, float* fpsOut, int32_t channel, const std::string& path);
