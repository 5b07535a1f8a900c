#pragma once
// Damaged media for the hostile-input tests, made at test time from good files: cut,
// bit-flipped, zeroed and noisy copies, doubled tails, lying box and chunk sizes, and
// a WAVE file that claims channels of a format no decoder knows. Every damage is
// deterministic, so a failure repeats.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Vantor;

namespace hostile {

// The first `size` bytes (all of them when shorter).
std::string truncated(std::string_view bytes, size_t size);
// One bit flipped in every `stride`-th byte from `from` on.
std::string bitFlipped(std::string_view bytes, size_t from = 32, size_t stride = 61);
// Bytes [from, to) set to zero.
std::string zeroed(std::string_view bytes, size_t from, size_t to);
// The first `header` bytes kept, the rest replaced by noise of the same length.
std::string noiseAfter(std::string_view bytes, size_t header, uint32_t seed = 1);
// The last half appended once more.
std::string doubledTail(std::string_view bytes);
// The 32-bit size in front of every box or chunk named `code` (a four-character code
// as it stands in the file), written big-endian or little-endian; unchanged when the
// code does not occur.
std::string withBoxSize(std::string_view bytes, std::string_view code, uint32_t size);
std::string withChunkSize(std::string_view bytes, std::string_view code, uint32_t size);
// Every occurrence of one four-character code replaced by another.
std::string withCode(std::string_view bytes, std::string_view from, std::string_view to);

// Lets a reader that blocks in opening a FIFO go on (it then reads an empty stream), so
// a test of a broken build fails instead of hanging.
void releaseFifoReaders(const std::string& path);

// A WAVE file whose format chunk names a format tag no decoder knows and claims
// `channels` channels of 16 bits; the data is noise.
std::string unknownCodecWave(uint16_t channels);

// What one importFiles call reported, once its finish callback came (or the wait ran out).
struct ImportReport {
    bool finished = false;
    int finishes = 0;                  // counted a moment after the first one
    std::map<std::string, int> records;  // records handed to the callback, by sourceURL
    int empty = 0;                     // callbacks without a record
};

// Runs importFiles and waits up to `patience` for its finish callback. When the wait runs
// out, every FIFO among the paths is released (see releaseFifoReaders).
ImportReport importAndWait(Vantor& v, const std::vector<std::string>& paths, std::chrono::seconds patience);

}  // namespace hostile
