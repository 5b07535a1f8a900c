#pragma once
// Helpers for the decoder tests: media made at test time with the ffmpeg program,
// a scratch folder per test, and the library log.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ltc_signal.h"

namespace decoder_fixtures {

// A fresh empty folder below the test's working directory, private to this process
// (test processes run side by side in one working directory).
std::filesystem::path scratchDir(const std::string& name);

// Media files made on first use, each by its own recipe, in a scratch folder that is
// removed again when the set is destroyed.
class LazyFixtures {
public:
    using Maker = std::function<bool(const std::filesystem::path& dir, const std::filesystem::path& file)>;
    LazyFixtures(const std::string& name, std::map<std::string, Maker> makers);
    ~LazyFixtures();
    // The file, made now when it does not exist yet; empty when its recipe failed.
    std::filesystem::path get(const std::string& file);
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::map<std::string, Maker> makers_;
};

// Runs ffmpeg with the arguments (no shell); true when it exits with 0.
// "-y -nostdin -loglevel error" are put in front.
bool ffmpeg(const std::vector<std::string>& args);

// Starts the library log once (logs/vantor.log below the working directory). What a
// test logged is read back through fixtures::LogCapture.
void startLog();

// Writes bytes to a file.
bool writeFile(const std::filesystem::path& path, const std::string& bytes);
// The file's first `size` bytes, written to another file.
bool truncateCopy(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t size);

// A 16-bit 48 kHz WAVE file of `channels` channels, `seconds` long: the channels named
// in ltc (0-based) carry that LTC signal, the others a quiet 440 Hz tone.
bool writeLtcWav(const std::filesystem::path& path, int channels, const std::map<int, ltc_signal::Spec>& ltc,
                 double seconds);

}  // namespace decoder_fixtures
