// The resources section: the export format, one format per distinct picture
// format of the media, one asset per media file (plus the DaVinci per-track
// audio assets) and, last, the multicam media.

#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "define/log.h"
#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

namespace {

constexpr const char* kRec709 = "1-1-1 (Rec. 709)";
// Doubles as a marker: videoFormatName returns it for a rate that is not above zero, and
// appendFormat then leaves out the frame duration and picture size.
constexpr const char* kRateUndefined = "FFVideoFormatRateUndefined";

// The format names Final Cut knows, "FFVideoFormat" + size + scan + rate (+ "_16x9").
const std::unordered_set<std::string>& formatNames()
{
    // Built on the first call and kept for the life of the program. videoFormatName looks its
    // candidate up here, so a combination missing from these lists ends up as a format without a
    // name.
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> set;
        set.insert(kRateUndefined);
        const auto add = [&](const char* size, std::initializer_list<const char*> tokens) {
            for (const char* token : tokens) set.insert(fmt::format("FFVideoFormat{}{}", size, token));
        };
        for (const char* size : {"1080", "1280x1080", "1440x1080"})
            add(size, {"i50", "i5994", "p2398", "p24", "p25", "p2997", "p30", "p50", "p5994", "p60"});
        for (const char* size : {"2048x1024", "2048x1080", "2048x1152", "2048x1536", "2048x1556", "3840x2160",
                                 "4096x2048", "4096x2160", "4096x2304", "4096x3112", "5120x2160", "5120x2560",
                                 "5120x2700"})
            add(size, {"p2398", "p24", "p25", "p2997", "p30", "p50", "p5994", "p60"});
        add("640x360", {"p2997"});
        add("640x480", {"p2398", "p24", "p25", "p2997", "p30"});
        add("720", {"p2398", "p24", "p25", "p2997", "p30", "p50", "p5994", "p60"});
        add("720x486", {"i5994", "i5994_16x9", "p2398", "p2398_16x9", "p2997", "p2997_16x9"});
        add("720x576", {"i50", "i50_16x9", "p25", "p25_16x9"});
        add("960x540", {"p2398", "p24", "p25", "p2997", "p30"});
        add("960x720", {"p2398", "p24", "p25", "p2997", "p30", "p50", "p5994", "p60"});
        add("DV720x480", {"i5994", "i5994_16x9", "p2398", "p2398_16x9", "p2997", "p2997_16x9"});
        add("DV720x576", {"i50", "i50_16x9"});
        return set;
    }();
    return names;
}

}  // namespace

namespace fcpxml {

Time exactStartOrZero(const MediaFileInfo& file, DoubleTimecodeMode mode, bool withOffset)
{
    return file.getExactTime(mode, withOffset).value_or(Time());
}

std::string clipName(const MediaFileInfo& file)
{
    return RemoveFileExtension(file.file);
}

}  // namespace fcpxml

// Composes a name from size, scan and rate and returns it if formatNames holds it. 1920 x 1080 at
// 25 progressive gives "FFVideoFormat1080p25"; 3000 x 2000 at 25 gives an unlisted name, so the
// result is empty and appendFormat writes no name attribute.
std::string FcpXMLMaker::Impl::videoFormatName(int32_t width, int32_t height, double fps, bool interlaced)
{
    // Written as a negated comparison so that NaN, which fails such a comparison, lands here too.
    // Infinity and huge rates leave on the next line, which keeps the integer conversions below in
    // range.
    if (!(fps > 0)) return kRateUndefined;
    if (!std::isfinite(fps) || fps > 1.0e6) return {};
    std::string name = "FFVideoFormat";
    if (width == 1280 && height == 720)
        name += "720";
    else if (width == 1920 && height == 1080)
        name += "1080";
    else
        name += fmt::format("{}x{}", width, height);
    name += interlaced ? "i" : "p";
    // NTSC rates carry two decimals without the point, rounded: 23.976 * 100 = 2397.6 becomes 2398
    // and 29.97 becomes 2997. Other rates are cut to the whole number, so 25.0 becomes 25.
    if (IsNtscRate(static_cast<float>(fps)))
        name += std::to_string(std::llround(fps * 100.0));
    else
        name += std::to_string(static_cast<int64_t>(std::trunc(fps)));
    return formatNames().count(name) ? name : std::string();
}

// A frame lasts the inverse of the rate, so numerator and denominator change places: 30000/1001
// becomes "1001/30000s" and 25/1 becomes "1/25s". A rate that findRate does not know gives an
// empty string.
std::string FcpXMLMaker::Impl::frameDurationText(double fps)
{
    const auto rate = sync_timecode::findRate(static_cast<float>(fps), false);
    if (!rate) return {};
    return fcpxml::timeText(Time(rate->den, rate->num));
}

// Files whose width, height and frame duration agree get the same key and so share one format
// element. writeResource registers the key and formatIdOf computes it again, so an unchanged file
// must give an unchanged result.
fcpxml::FormatInfo FcpXMLMaker::Impl::formatKeyOf(const MediaFileInfo& file)
{
    fcpxml::FormatInfo info;
    // A movie without a listed video track keeps the 1280 x 720 of audio files.
    if (file.fileType == MediaFileType::Movie && !file.videoTracks.empty()) {
        const VideoTrack& video = file.videoTracks.front();
        if (video.displayWidth >= 1 && video.displayHeight >= 1) {
            info.width = video.displayWidth;
            info.height = video.displayHeight;
        } else {
            info.width = video.videoWidth;
            info.height = video.videoHeight;
        }
    }
    info.frameDuration = frameDurationText(file.frameRate);
    info.name = videoFormatName(info.width, info.height, file.frameRate, false);
    // A 1920 x 1080 file at 30000/1001 gets "1920x1080-1001/30000s". writeResource builds the key
    // of the export format by hand in this same pattern, so a change here must be made there too.
    info.key = fmt::format("{}x{}-{}", info.width, info.height, info.frameDuration);
    return info;
}

pugi::xml_node FcpXMLMaker::Impl::appendFormat(Node parent, const std::string& id, const std::string& name,
                                               const std::string& frameDuration, int32_t width, int32_t height,
                                               const std::string& colorSpace)
{
    Node format = parent.append_child("format");
    fcpxml::setAttr(format, "id", id);
    // An empty name leaves out the attribute but keeps duration and size, so the format is still
    // described by its numbers.
    if (!name.empty()) fcpxml::setAttr(format, "name", name);
    if (name != kRateUndefined) {
        fcpxml::setAttr(format, "frameDuration", frameDuration);
        fcpxml::setAttr(format, "width", width);
        fcpxml::setAttr(format, "height", height);
    }
    if (version == fcpxml::kVersion17) fcpxml::setAttr(format, "colorSpace", colorSpace);
    return format;
}

pugi::xml_node FcpXMLMaker::Impl::appendAsset(Node parent, const std::string& id, const std::string& name,
                                              const std::string& src, const std::string& formatId,
                                              const Time& duration, const Time& start, bool hasVideo, bool hasAudio,
                                              int32_t audioSources, int32_t audioChannels, int32_t audioRate)
{
    Node asset = parent.append_child("asset");
    fcpxml::setAttr(asset, "id", id);
    fcpxml::setAttr(asset, "name", name);
    fcpxml::setAttr(asset, "src", src);
    fcpxml::setAttr(asset, "format", formatId);
    fcpxml::setTime(asset, "duration", duration);
    fcpxml::setTime(asset, "start", start);
    if (hasVideo) fcpxml::setAttr(asset, "hasVideo", "1");
    if (hasAudio) {
        fcpxml::setAttr(asset, "hasAudio", "1");
        fcpxml::setAttr(asset, "audioSources", audioSources);
        if (audioChannels > 0) fcpxml::setAttr(asset, "audioChannels", audioChannels);
        fcpxml::setAttr(asset, "audioRate", audioRate);
    }
    return asset;
}

// Picks the start in a fixed order: for audio files, and for any file in the DaVinci flavour, the
// BWF start time wins when there is one. After that comes the file timecode, or zero in the MP4
// case below.
Time FcpXMLMaker::Impl::assetStartTime(const MediaFileInfo& file) const
{
    const auto& bwf = file.timeCode.bwf;
    if (file.fileType == MediaFileType::Audio || isDaVinci()) {
        if (const auto start = bwf.startTime()) return *start;
    }
    // An MP4 without a timecode track whose file timecode came from elsewhere
    // (metadata, a sidecar) starts at 0 for Final Cut, which reads no timecode there.
    const bool mp4 = GetFileExtension(file.file) == ".mp4";
    // One of these conditions is enough to use the file timecode. What falls through to zero is an
    // .mp4 outside the DaVinci flavour that is no wave file, has no timecode track and yet carries
    // a file timecode.
    if (bwf.isWave || isDaVinci() || file.hasTimecodeTrack || !mp4 || file.timeCode.fileTC.empty())
        return fcpxml::exactStartOrZero(file, DoubleTimecodeMode::FileTC, false);
    return Time();
}

// True for a movie with two or more audio tracks of which at least one has several channels. Two
// mono tracks or a single stereo track give false; a stereo and a mono track give true.
bool FcpXMLMaker::Impl::needsSplitAudio(const MediaFileInfo& file)
{
    if (file.fileType != MediaFileType::Movie || file.audioTracks.size() < 2) return false;
    for (const AudioTrack& track : file.audioTracks)
        if (track.channelCount > 1) return true;
    return false;
}

const std::string& FcpXMLMaker::Impl::assetIdOf(const MediaFileInfo& file) const
{
    const auto it = assetIds.find(file.sourceURL);
    if (it == assetIds.end()) throw std::out_of_range("FCPXML asset missing for " + file.sourceURL);
    return it->second;
}

// Unlike assetIdOf, which throws, a missing entry gives an empty string here, and the caller has
// to expect that.
std::string FcpXMLMaker::Impl::formatIdOf(const MediaFileInfo& file) const
{
    const auto it = formatIds.find(formatKeyOf(file).key);
    return it == formatIds.end() ? std::string() : it->second;
}

// Besides writing nodes, this fills the state other methods read: formatIds and assetIds for
// formatIdOf and assetIdOf, and audioExports for save. It therefore has to run before them.
void FcpXMLMaker::Impl::writeResource(const SyncInfo& syncInfo, const std::string& name, int32_t width,
                                      int32_t height, float fps, bool isLinearTimeMode, bool exportIsDF,
                                      bool isInterlacedScanning)
{
    hasWaveFile = false;
    for (const auto& [path, file] : syncInfo.fileInfoMap)
        if (file && file->timeCode.bwf.isWave) hasWaveFile = true;
    LOG_INFO("name: {} width: {} height: {} fps: {} isLinearTimeMode: {} isDF: {} isInterlacedScanning: {}", name,
             width, height, fps, isLinearTimeMode, exportIsDF, isInterlacedScanning);

    syncSetting = syncInfo.setting;
    isDF = exportIsDF;
    // Records of an earlier run would point save at the wrong asset nodes, and old format keys
    // would suppress formats that the new section needs.
    formatIds.clear();
    audioExports.clear();

    resources = root.append_child("resources");

    const std::string exportDuration = frameDurationText(fps);
    appendFormat(resources, "format_0", videoFormatName(width, height, fps, isInterlacedScanning), exportDuration,
                 width, height, kRec709);
    // Registered like a media format, so a file with the same size and frame duration reuses
    // format_0 and no second element is written.
    formatIds[fmt::format("{}x{}-{}", width, height, exportDuration)] = "format_0";

    int32_t n = 0;
    for (const auto& [path, filePtr] : syncInfo.fileInfoMap) {
        const MediaFileInfo& file = *CHECKED_PTR(filePtr);
        const fcpxml::FormatInfo format = formatKeyOf(file);
        auto known = formatIds.find(format.key);
        if (known == formatIds.end()) {
            // The map already holds format_0, so its size is the next free number: the first new
            // key becomes format_1, the second format_2.
            const std::string id = fmt::format("format_{}", formatIds.size());
            known = formatIds.emplace(format.key, id).first;
            appendFormat(resources, id, format.name, format.frameDuration, format.width, format.height, kRec709);
        }
        const std::string formatId = known->second;

        const std::string assetId = fmt::format("asset_{}", n++);
        assetIds[file.sourceURL] = assetId;

        const bool hasVideo = !file.videoTracks.empty();
        const bool hasAudio = !file.audioTracks.empty();
        const auto audioSources = static_cast<int32_t>(file.audioTracks.size());
        int32_t audioChannels = 0;
        int32_t audioRate = 0;
        if (hasAudio) {
            audioChannels = file.audioTracks.front().channelCount;
            // Keeps the channel count common to the tracks, or 0 once one differs: 2, 2 stays 2,
            // while 2, 1 becomes 0. For 0, appendAsset leaves the audioChannels attribute out.
            for (const AudioTrack& track : file.audioTracks)
                if (track.channelCount != audioChannels) audioChannels = 0;
            audioRate = file.audioTracks.front().sampleRate;
        }

        const std::string name_ = fcpxml::clipName(file);
        const Time duration = file.getDuration();
        Node asset = appendAsset(resources, assetId, name_,
                                 fcpxml::encodeControlBytes(UrlEncodePath(file.sourceURL)), formatId, duration,
                                 assetStartTime(file), hasVideo, hasAudio, audioSources, audioChannels, audioRate);

        if (isDaVinci() && needsSplitAudio(file)) {
            for (size_t k = 0; k < file.audioTracks.size(); ++k) {
                const AudioTrack& track = file.audioTracks[k];
                // The src stays empty here and is filled by save, which names the MOV after this
                // id. The id counts tracks from 1 ("asset_3_audio_1"), while the record below
                // keeps the index from 0.
                Node trackAsset = appendAsset(resources, fmt::format("{}_audio_{}", assetId, k + 1), name_, "",
                                              formatId, duration, Time(), false, true, 1, track.channelCount,
                                              track.sampleRate);
                // A pugixml node is a light handle into the document, so save can still change
                // this element through the record. One record is enough to send save down its MOV
                // branch.
                audioExports.push_back({file.sourceURL, static_cast<int32_t>(k), trackAsset});
            }
        }

        if (!file.manufacturer.empty() || !file.modelName.empty()) {
            // Without a maker the model name alone names the camera.
            const std::string cameraName =
                file.manufacturer.empty() ? file.modelName : file.manufacturer + " " + file.modelName;
            appendMetadata(asset, {{"com.apple.proapps.mio.cameraName", cameraName}});
        }
    }

    // n now equals the number of media files written in the loop, which makes it the next free
    // number for asset ids.
    appendMulticamMedia(resources, syncInfo, name, fps, isLinearTimeMode, n, exportIsDF);
}
