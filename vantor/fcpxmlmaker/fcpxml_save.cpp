// Saving the document. The target is only ever replaced in one rename, so it is
// either the old file or the complete new document. In the DaVinci flavour the
// per-track audio assets first get their MOV files in a folder beside the target,
// and the document is staged in that folder.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "audiomov/audio_mov_writer.h"
#include "define/atomic_file.h"
#include "define/log.h"
#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxAudioFolders = 1000;
constexpr unsigned kSaveFlags = pugi::format_indent;

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// A target "/x/a.fcpxml" tries "/x/a.fcpxml.audio" first, then "/x/a.fcpxml.audio-1" and so on.
fs::path audioFolderCandidate(const fs::path& absoluteTarget, int index)
{
    std::string name = absoluteTarget.string() + ".audio";
    if (index > 0) name += "-" + std::to_string(index);
    return fs::path(name);
}

}  // namespace

// On false, the reason is in saveError. Without per-track audio the document is serialised to
// memory and written in one go; otherwise the folder steps below run, and a later failure undoes
// them.
bool FcpXMLMaker::Impl::save(const std::string& path)
{
    const fs::path target(path);

    saveError.clear();
    if (audioExports.empty()) {
        StringWriter writer;
        document.save(writer, "\t", kSaveFlags, pugi::encoding_auto);
        return WriteFileAtomically(path, writer.text, &saveError);
    }

    fs::path folder;
    bool created = false;
    try {
        // Absolute, because the MOV paths built from it end up in the document, where a path
        // relative to the working directory would lose its meaning.
        const fs::path absoluteTarget = fs::absolute(target);
        for (int i = 0; i < kMaxAudioFolders && !created; ++i) {
            const fs::path candidate = audioFolderCandidate(absoluteTarget, i);
            std::error_code ec;
            // Returns false without an error when the directory already exists, and the loop then
            // tries the next number. A folder taken here is therefore new, which is what permits
            // removing it whole on failure.
            if (fs::create_directory(candidate, ec)) {
                folder = candidate;
                created = true;
            } else if (ec) {
                throw fs::filesystem_error("create_directory", candidate, ec);
            } else if (!fs::is_directory(candidate)) {
                throw fs::filesystem_error("create_directory", candidate,
                                           std::make_error_code(std::errc::file_exists));
            }
        }
        if (!created) throw std::runtime_error("Cannot allocate an audio export directory");

        for (const fcpxml::AudioExportRecord& record : audioExports) {
            const fs::path movPath = folder / (std::string(record.assetNode.attribute("id").value()) + ".mov");
            AudioMovWriter(record.sourcePath, record.audioTrackIndex, movPath.string());
            std::string src = movPath.string();
            std::replace(src.begin(), src.end(), '\\', '/');
            fcpxml::setAttr(record.assetNode, "src", fcpxml::encodeControlBytes(UrlEncodePath(src)));
        }

        // Staged after the src values are set, in a folder next to the target, so that the rename
        // stays within one file system and can replace the target in one step.
        const fs::path staged = folder / "timeline.fcpxml";
        if (!document.save_file(staged.c_str(), "\t", kSaveFlags, pugi::encoding_auto))
            throw std::runtime_error("Cannot write staged FCPXML");
        if (std::rename(staged.c_str(), target.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "Replace FCPXML");
        return true;
    } catch (const std::exception& e) {
        LOG_ERROR("FCPXML audio export failed: {}", e.what());
        saveError = e.what();
        // Nothing is removed unless this call made the folder. Errors of the clean-up are dropped
        // so that saveError keeps the original cause.
        if (created) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        return false;
    }
}
