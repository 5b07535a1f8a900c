/*
 * Makes and cleans up media for decoder tests. A LazyFixtures set claims a folder through
 * scratchDir, and get runs a file's recipe the first time that file is asked for; later calls find
 * the result on disk. The ffmpeg, copy and WAVE helpers report failure through a bool, so a recipe
 * can return their result directly.
 */
#include "decoder_fixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "define/log.h"
#include "media_fixtures.h"

namespace decoder_fixtures {

std::filesystem::path scratchDir(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::current_path() / "scratch" / (name + "." + std::to_string(::getpid()));
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing; create_directories below takes
    // none and does throw.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

LazyFixtures::LazyFixtures(const std::string& name, std::map<std::string, Maker> makers)
    : dir_(scratchDir(name)), makers_(std::move(makers))
{
}

LazyFixtures::~LazyFixtures()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path LazyFixtures::get(const std::string& file)
{
    const std::filesystem::path path = dir_ / file;
    if (std::filesystem::exists(path)) return path;
    auto maker = makers_.find(file);
    // A recipe also counts as failed when it returns true but leaves no file; an unknown name
    // gives the same empty path.
    if (maker == makers_.end() || !maker->second(dir_, path) || !std::filesystem::exists(path)) return {};
    return path;
}

bool ffmpeg(const std::vector<std::string>& args)
{
    std::string errors;
    const bool made = fixtures::runFfmpeg(args, &errors);
    if (!made) std::fputs(errors.c_str(), stderr);
    return made;
}

void startLog()
{
    initLogger();
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool truncateCopy(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t size)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A shorter source gives a shorter copy: 10 bytes asked for as 64 stay 10, with no zero
    // padding.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return writeFile(to, bytes);
}

bool writeLtcWav(const std::filesystem::path& path, int channels, const std::map<int, ltc_signal::Spec>& ltc,
                 double seconds)
{
    constexpr int kRate = 48000;
    const auto count = static_cast<std::size_t>(std::llround(seconds * kRate));
    std::vector<std::vector<int16_t>> data(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto found = ltc.find(c);
        if (found != ltc.end()) {
            ltc_signal::Spec spec = found->second;
            spec.sampleRate = kRate;
            // The lead-in comes off the signal length: 10 s with a 2 s lead-in leaves 8 s. The
            // resize below then cuts or zero-fills to count, so the channels end up equally long.
            spec.seconds = seconds - spec.leadInSeconds;
            data[c] = ltc_signal::toInt16(ltc_signal::generate(spec));
            data[c].resize(count, 0);
        } else {
            data[c].resize(count);
            for (std::size_t i = 0; i < count; ++i)
                data[c][i] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate));
        }
    }
    return ltc_signal::writeWav(path.string(), data, kRate);
}

}  // namespace decoder_fixtures
