// The element writers of the xmeml document: bins, rates, timecodes, sequences,
// formats, master clips, clip items with their files, filters, times and links.

#include <algorithm>
#include <stdexcept>

#include "define/frame_rate.h"
#include "define/timecode.h"
#include "define/utils.h"
#include "define/xml_text.h"
#include "sync/timeline_layout.h"
#include "xmeml/xml_timeline_maker_impl.h"
#include "xmeml/xmeml_support.h"

using sync_timecode::Rate;
using sync_timecode::Time;

namespace xmeml {

// Taken from the file name, not the path, so files of the same name in different folders share a
// stem. Ids built on it need something more to tell them apart: a counter for master clips, a hash
// of the path for file elements.
std::string fileStem(const MediaFileInfo& file)
{
    return RemoveFileExtension(file.file);
}

// Turns a channel within one track, counted from 1, into its number within the whole file. With
// tracks of 2, 1 and 4 channels, channel 3 of track index 2 is 2 + 1 + 3 = 6. Negative counts add
// nothing. The running numbers in appendMasterClip and appendFile follow the same order, and all
// three must stay in step.
int32_t fileChannelNumber(const MediaFileInfo& file, size_t trackIndex, int32_t channel)
{
    int32_t before = 0;
    for (size_t i = 0; i < trackIndex && i < file.audioTracks.size(); ++i)
        before += std::max<int32_t>(file.audioTracks[i].channelCount, 0);
    return before + channel;
}

// The element is created even for empty text, so a missing value shows up as an empty element and
// not as a gap.
pugi::xml_node appendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    pugi::xml_node node = parent.append_child(name);
    if (!text.empty()) node.text().set(XmlSafeText(text).c_str());
    return node;
}

pugi::xml_node appendNumber(pugi::xml_node parent, const char* name, int64_t value)
{
    pugi::xml_node node = parent.append_child(name);
    node.text().set(std::to_string(value).c_str());
    return node;
}

// Overwrites an id that is already there, so a node never carries two. A new one is put in front
// of the other attributes.
void setId(pugi::xml_node node, const std::string& id)
{
    pugi::xml_attribute attribute = node.attribute("id");
    if (!attribute) attribute = node.prepend_attribute("id");
    attribute.set_value(XmlSafeText(id).c_str());
}

}  // namespace xmeml

namespace {

using xmeml::appendNumber;
using xmeml::appendText;

const char* boolText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

}  // namespace

float XmlTimelineMaker::Impl::fileRate(const MediaFileInfo& file) const
{
    return file.frameRate < 23.0f ? fps : file.frameRate;
}

// At 25 fps, 10.03 seconds of sound is 250.75 frames: 251 for a recording with its own timecode
// rate, 250 for one without. Files that are not wave recordings leave the count to
// FileWholeFrames.
int64_t XmlTimelineMaker::Impl::fileDurationFrames(const MediaFileInfo& file, float rate) const
{
    const auto& bwf = file.timeCode.bwf;
    // A recording with a timecode rate of its own is counted to the nearest frame; sound
    // without one (no speed line) holds the whole frames its samples fill, as movies do.
    if (bwf.isWave && bwf.rate.isValid()) return ToExportEditUnits(file.getDuration(), rate);
    if (bwf.isWave) {
        const auto table = sync_timecode::findRate(rate, false);
        if (!table) throw std::invalid_argument("unsupported export edit rate");
        return WholeUnitsIn(file.getDuration(), table->num, table->den);
    }
    return FileWholeFrames(file, rate);
}

// Channels are counted from 1 within their track. With the setting off nothing is skipped,
// whatever the mute masks say.
bool XmlTimelineMaker::Impl::skipsChannel(const AudioTrack& track, int32_t channel) const
{
    return settings.autoMuteAudioTCChannel && IsAudioChannelMuted(track, channel);
}

pugi::xml_node XmlTimelineMaker::Impl::appendBin(pugi::xml_node parent, const std::string& name)
{
    pugi::xml_node bin = parent.append_child("bin");
    appendText(bin, "name", name);
    appendText(bin, "updatebehavior", "add");
    appendText(bin, "uuid", GenerateUUID());
    return bin;
}

// xmeml has no fractional rates: 29.97 is written as timebase 30 with ntsc TRUE, so the two
// elements only make sense together.
pugi::xml_node XmlTimelineMaker::Impl::appendRate(pugi::xml_node parent, float rate)
{
    pugi::xml_node node = parent.append_child("rate");
    appendText(node, "ntsc", boolText(IsNtscRate(rate)));
    appendNumber(node, "timebase", GetTimecodeBase(rate));
    return node;
}

// Text and frame are normally written as passed, so the caller must make them agree. For the
// time-of-day syncs both are worked out again from the frame number and the passed text is
// ignored.
pugi::xml_node XmlTimelineMaker::Impl::appendTimecode(pugi::xml_node parent, const std::string& text, float rate,
                                                      int64_t frame, bool isDF, const std::string& reel)
{
    std::string label = text;
    if (settings.syncType == SyncType::TC || settings.syncType == SyncType::TC_Date) {
        // Time-of-day syncs: the label is one day's timecode, whatever the day.
        const auto tableRate = sync_timecode::findRate(rate, isDF);
        if (!tableRate) throw std::invalid_argument("invalid XML timecode rate");
        // At 25 fps a day has 2,160,000 frames. A position of 26 hours, frame 2,340,000, becomes
        // frame 180,000 and the label 02:00:00:00. The label is formatted after the wrap so that
        // both name the same moment.
        frame = wrapFramesToDay(frame, *tableRate);
        label = sync_timecode::formatTimecode(frame, *tableRate);
    }
    pugi::xml_node node = parent.append_child("timecode");
    appendRate(node, rate);
    appendText(node, "string", label);
    appendNumber(node, "frame", frame);
    appendText(node, "source", "source");
    appendText(node, "displayformat", isDF ? "DF" : "NDF");
    if (!reel.empty()) appendText(node.append_child("reel"), "name", reel);
    return node;
}

// Label and number both come from one frame count. A file without a start or a rate gets no
// timecode element and the caller receives an empty node. The reel name lives inside that element,
// so it is left out as well.
pugi::xml_node XmlTimelineMaker::Impl::appendFileTimecode(pugi::xml_node parent, const MediaFileInfo& file,
                                                          const std::string& reel)
{
    const auto start = file.getExactTime(DoubleTimecodeMode::FileTC, false);
    const auto rate = file.getTimecodeRate(DoubleTimecodeMode::FileTC);
    if (!start || !rate) return {};
    const int64_t frames = start->toFrames(*rate);
    return appendTimecode(parent, sync_timecode::formatTimecode(frames, *rate),
                          static_cast<float>(rate->num) / static_cast<float>(rate->den), frames, rate->isDF, reel);
}

// Final Cut gets a merged sequence as a clip that is its own master, with masterclipid equal to
// its id. In the other cases a sequence element is written, with timecode and in and out points.
// The caller adds the media to the returned node.
pugi::xml_node XmlTimelineMaker::Impl::appendSequence(pugi::xml_node parent, const std::string& id,
                                                      const std::string& name, int64_t duration, float rate,
                                                      const std::string& timecodeText, bool isDF, bool merged)
{
    pugi::xml_node node;
    if (isFinalCut() && merged) {
        node = parent.append_child("clip");
        appendText(node, "ismasterclip", "TRUE");
        appendText(node, "masterclipid", id);
    } else {
        // A merged sequence is not marked as such: the marking attribute is not part of xmeml.
        node = parent.append_child("sequence");
        appendText(node, "updatebehavior", "add");
        // Text that cannot be parsed counts as frame 0. The label still shows the text as passed,
        // except in time-of-day syncs, where it is rebuilt from the 0.
        int64_t frames = 0;
        if (const auto tableRate = sync_timecode::findRate(rate, isDF)) {
            if (const auto parsed = sync_timecode::parseTimecode(timecodeText, *tableRate)) frames = *parsed;
        }
        appendTimecode(node, timecodeText, rate, frames, isDF, {});
        // In xmeml, -1 stands for an in or out point that is not set.
        appendNumber(node, "in", -1);
        appendNumber(node, "out", -1);
    }
    xmeml::setId(node, id);
    appendText(node, "name", name);
    appendNumber(node, "duration", duration);
    appendRate(node, rate);
    return node;
}

// Only the size and the rate vary. The codec block is a fixed description of the sequence and says
// nothing about the codec of the media placed in it.
pugi::xml_node XmlTimelineMaker::Impl::appendVideoFormat(pugi::xml_node parent, int32_t width, int32_t height,
                                                         float rate)
{
    pugi::xml_node format = parent.append_child("format");
    pugi::xml_node sample = format.append_child("samplecharacteristics");
    appendNumber(sample, "width", width);
    appendNumber(sample, "height", height);
    appendText(sample, "anamorphic", "FALSE");
    appendText(sample, "pixelaspectratio", "Square");
    appendText(sample, "fielddominance", "none");
    appendRate(sample, rate);
    appendNumber(sample, "colordepth", 24);
    pugi::xml_node codec = sample.append_child("codec");
    appendText(codec, "name", "Apple ProRes 422");
    pugi::xml_node app = codec.append_child("appspecificdata");
    appendText(app, "appname", "Final Cut Pro");
    appendText(app, "appmanufacturer", "Apple Inc.");
    appendText(app, "appversion", "7.0");
    pugi::xml_node qtcodec = app.append_child("data").append_child("qtcodec");
    appendText(qtcodec, "codecname", "Apple ProRes 422");
    appendText(qtcodec, "codectypename", "Apple ProRes 422");
    appendText(qtcodec, "codectypecode", "apcn");
    appendText(qtcodec, "codecvendorcode", "appl");
    appendText(qtcodec, "spatialquality", "1024");
    appendText(qtcodec, "temporalquality", "0");
    appendText(qtcodec, "keyframerate", "0");
    appendText(qtcodec, "datarate", "0");
    return format;
}

// The depth is fixed at 16 bits for the sequence; the real depth of each recording is written by
// appendFile.
pugi::xml_node XmlTimelineMaker::Impl::appendAudioFormat(pugi::xml_node parent, int32_t audioRate)
{
    pugi::xml_node format = parent.append_child("format");
    pugi::xml_node sample = format.append_child("samplecharacteristics");
    appendNumber(sample, "depth", 16);
    appendNumber(sample, "samplerate", audioRate);
    return format;
}

// Has to run before any clip item that should refer to this master clip, because appendClipItem
// takes the id from masterClipIds. The counter keeps equal stems apart: with the counter at 7,
// A001 becomes A001_clip_7.
pugi::xml_node XmlTimelineMaker::Impl::appendMasterClip(pugi::xml_node parent, const MediaFileInfo& file)
{
    const float rate = fileRate(file);
    const std::string base = xmeml::fileStem(file);
    const std::string id = base + "_clip_" + std::to_string(counter++);
    const int64_t duration = fileDurationFrames(file, rate);
    // Registered before the tracks are built, since their clip items already look it up. Writing
    // the same file again replaces the entry, and later clip items then point to the newer master
    // clip.
    masterClipIds[file.sourceURL] = id;

    pugi::xml_node clip = parent.append_child("clip");
    xmeml::setId(clip, id);
    appendText(clip, "name", base);
    appendRate(clip, rate);
    appendNumber(clip, "duration", duration);
    appendNumber(clip, "in", 0);
    appendNumber(clip, "out", duration);
    appendText(clip, "masterclipid", id);
    appendText(clip, "ismasterclip", "TRUE");
    pugi::xml_node logging = clip.append_child("logginginfo");
    appendText(logging, "scene", file.scene);
    appendText(logging, "shottake", file.take);
    logging.append_child("lognote");
    pugi::xml_node media = clip.append_child("media");

    if (!file.videoTracks.empty()) {
        pugi::xml_node video = media.append_child("video");
        // Source track 0 marks a picture item, for which appendClipItem writes no sourcetrack.
        for (size_t w = 1; w <= file.videoTracks.size(); ++w)
            appendTrack(video, base + "_V" + std::to_string(w) + "_1", file, 0, false);
    }
    if (!file.audioTracks.empty()) {
        pugi::xml_node audio = media.append_child("audio");
        // t runs on through the whole file while j starts again with each track. Tracks of 2 and 1
        // channels give A1, A2 and A3, and A3 is tested for muting as channel 1 of the second
        // track. A skipped channel keeps its track and its number; it is only silenced.
        int32_t t = 1;
        for (const AudioTrack& track : file.audioTracks) {
            for (int32_t j = 1; j <= track.channelCount; ++j, ++t)
                appendTrack(audio, base + "_A" + std::to_string(t) + "_1", file, t, skipsChannel(track, j));
        }
    }
    return clip;
}

pugi::xml_node XmlTimelineMaker::Impl::appendTrack(pugi::xml_node parent, const std::string& id,
                                                   const MediaFileInfo& file, int32_t sourceTrack, bool muted)
{
    pugi::xml_node track = parent.append_child("track");
    pugi::xml_node clipItem = appendClipItem(track, id, file, sourceTrack, muted, true);
    appendNumber(clipItem, "in", 0);
    // Reads back the duration that appendClipItem has just written, so the item spans the whole
    // file.
    appendNumber(clipItem, "out", clipItem.child("duration").text().as_llong(0));
    return track;
}

// Writes what a clip item has in common wherever it stands, without in, out, start or end.
// appendTrack adds the full range for a master clip, and appendClipTimes writes the times of a
// timeline piece.
pugi::xml_node XmlTimelineMaker::Impl::appendClipItem(pugi::xml_node parent, const std::string& id,
                                                      const MediaFileInfo& file, int32_t sourceTrack,
                                                      bool withLevelsFilter, bool withMasterClipId)
{
    const float rate = fileRate(file);
    pugi::xml_node clipItem = parent.append_child("clipitem");
    xmeml::setId(clipItem, id);
    if (withMasterClipId) {
        const auto found = masterClipIds.find(file.sourceURL);
        // A file without a registered master clip gets an empty masterclipid, not an error.
        appendText(clipItem, "masterclipid", found == masterClipIds.end() ? std::string() : found->second);
    }
    appendText(clipItem, "name", xmeml::fileStem(file));
    appendRate(clipItem, rate);
    appendNumber(clipItem, "duration", fileDurationFrames(file, rate));
    appendFile(clipItem, file);
    if (sourceTrack > 0) {
        pugi::xml_node source = clipItem.append_child("sourcetrack");
        appendText(source, "mediatype", "audio");
        appendNumber(source, "trackindex", sourceTrack);
    }
    if (withLevelsFilter) appendAudioLevelsFilter(clipItem);
    return clipItem;
}

// Only the first mention of a file in the document carries its details; later ones are a bare file
// element with the same id, which is how xmeml refers back. Items must therefore be built in
// document order, or a reference could come before its description.
pugi::xml_node XmlTimelineMaker::Impl::appendFile(pugi::xml_node parent, const MediaFileInfo& file)
{
    pugi::xml_node node = parent.append_child("file");
    if (const auto found = fileIds.find(file.sourceURL); found != fileIds.end()) {
        xmeml::setId(node, found->second);
        return node;
    }

    // The hash covers the full path, so clip.mov in two folders gets two ids and neither is taken
    // for the other.
    const std::string id = xmeml::fileStem(file) + "_" + std::to_string(xmeml::fnv1a64(file.sourceURL)) + "_file";
    fileIds[file.sourceURL] = id;
    const float rate = fileRate(file);
    const int64_t duration = fileDurationFrames(file, rate);

    xmeml::setId(node, id);
    appendText(node, "name", file.file);
    appendText(node, "pathurl", xmeml::fileUrlFromPath(file.sourceURL));
    appendNumber(node, "duration", duration);
    appendRate(node, rate);
    appendFileTimecode(node, file, file.reelOrTape);
    // R3D clips are not marked as having discrete streams: that attribute is not part of xmeml.
    pugi::xml_node media = node.append_child("media");

    if (!file.videoTracks.empty()) {
        pugi::xml_node video = media.append_child("video");
        appendNumber(video, "duration", duration);
        pugi::xml_node sample = video.append_child("samplecharacteristics");
        // The first video track alone supplies the size, even when the file has several.
        appendNumber(sample, "width", file.videoTracks.front().videoWidth);
        appendNumber(sample, "height", file.videoTracks.front().videoHeight);
    }
    if (!file.audioTracks.empty()) {
        const AudioTrack& first = file.audioTracks.front();
        // Decides whether each track states its own sample rate or all repeat the first one's.
        // Outside Final Cut, two mono tracks at 48000 and 44100 are both written as 48000; if the
        // first is stereo, the second keeps its 44100.
        const bool ownRates = isFinalCut() || (file.audioTracks.size() > 1 && first.channelCount >= 2) ||
                              first.channelCount >= 3;
        // Every channel becomes a mono audio element of its own, numbered across all tracks. These
        // numbers are what the trackindex of a clip item's sourcetrack refers to.
        int32_t c = 1;
        for (const AudioTrack& track : file.audioTracks) {
            const int32_t sampleRate = ownRates ? track.sampleRate : first.sampleRate;
            for (int32_t j = 1; j <= track.channelCount; ++j, ++c) {
                pugi::xml_node audio = media.append_child("audio");
                pugi::xml_node sample = audio.append_child("samplecharacteristics");
                appendNumber(sample, "samplerate", sampleRate);
                // A depth of 0 or less is not written, so no false value gets into the document.
                if (track.bitDepth > 0) appendNumber(sample, "depth", track.bitDepth);
                appendNumber(audio, "channelcount", 1);
                appendText(audio, "layout", "mono");
                pugi::xml_node channel = audio.append_child("audiochannel");
                appendNumber(channel, "sourcechannel", c);
                appendText(channel, "channellabel", "discrete");
            }
        }
    }
    return node;
}

// Silences an item by setting its level to 0.00, the lowest value, so that the channel stays on
// the timeline and can be turned up again.
pugi::xml_node XmlTimelineMaker::Impl::appendAudioLevelsFilter(pugi::xml_node parent)
{
    pugi::xml_node filter = parent.append_child("filter");
    pugi::xml_node effect = filter.append_child("effect");
    appendText(effect, "name", "Audio Levels");
    appendText(effect, "effectid", "audiolevels");
    appendText(effect, "effectcategory", "audiolevels");
    appendText(effect, "effecttype", "audiolevels");
    appendText(effect, "mediatype", "audio");
    pugi::xml_node parameter = effect.append_child("parameter");
    appendText(parameter, "name", "Level");
    appendText(parameter, "parameterid", "level");
    appendText(parameter, "valuemin", "0");
    appendText(parameter, "valuemax", "3.98109");
    appendText(parameter, "value", "0.00");
    return filter;
}

// In and out count frames of the file's rate, start and end frames of the sequence. Take a 50 fps
// file of 5 seconds in a 25 fps sequence, placed at 10 s for 4 s from source 2 s: in is 100, start
// 250 and end 350. Only 150 file frames remain, which is 75 sequence frames, so end drops to 325
// and out is 100 + 150 = 250, the end of the file.
void XmlTimelineMaker::Impl::appendClipTimes(pugi::xml_node clipItem, const Time& position, const Time& length,
                                             const Time& sourceIn, const MediaFileInfo& file)
{
    const float rate = fileRate(file);
    const int64_t in = ToExportEditUnits(sourceIn, rate);
    const int64_t start = ToExportEditUnits(position, fps);
    // Rounded from the sum, not as start plus a rounded length, so that adjoining pieces meet. At
    // 25 fps a piece at 0.056 s lasting 0.056 s starts at 1 and ends at 3, where the next one
    // starts; rounding the length alone would give 2 and leave a gap.
    int64_t end = ToExportEditUnits(position + length, fps);

    // The timeline piece never reaches past the media: it keeps the whole sequence
    // frames that fit in what the file holds after "in" (a last partial frame is dropped).
    const auto fileRateRow = sync_timecode::findRate(rate, false);
    const auto sequenceRate = sync_timecode::findRate(fps, false);
    if (!fileRateRow || !sequenceRate) throw std::invalid_argument("unsupported export edit rate");
    const int64_t duration = fileDurationFrames(file, rate);
    // An in point beyond the end of the media leaves nothing available; the piece then shrinks to
    // zero length instead of ending before it starts.
    const Time available = Time::fromFrames(std::max<int64_t>(0, duration - in), *fileRateRow);
    const int64_t fits = WholeUnitsIn(available, sequenceRate->num, sequenceRate->den);
    if (end - start > fits) end = start + std::max<int64_t>(0, fits);

    // The source length is the timeline length, in frames of the file's rate.
    const bool sameRate = fileRateRow->num == sequenceRate->num && fileRateRow->den == sequenceRate->den;
    // Taken from the end after shortening, so both ranges cover the same time. Equal rates skip
    // the conversion and keep the two lengths identical to the frame.
    const int64_t out =
        in + (sameRate ? end - start : Time::fromFrames(end - start, *sequenceRate).toEditUnits(*fileRateRow));

    appendNumber(clipItem, "in", in);
    appendNumber(clipItem, "out", out);
    appendNumber(clipItem, "start", start);
    appendNumber(clipItem, "end", end);
}

void XmlTimelineMaker::Impl::appendVideoClipSettings(pugi::xml_node clipItem, int32_t clipWidth, int32_t clipHeight,
                                                     int32_t sequenceWidth, int32_t sequenceHeight)
{
    // One unknown size is enough to leave all these settings out, the video sourcetrack included,
    // because no scale could be worked out.
    if (clipWidth <= 0 || clipHeight <= 0 || sequenceWidth <= 0 || sequenceHeight <= 0) return;
    appendText(clipItem, "pixelaspectratio", "Square");
    appendText(clipItem, "anamorphic", "FALSE");
    appendText(clipItem, "alphatype", "none");
    appendText(clipItem, "fielddominance", "none");
    appendText(clipItem.append_child("sourcetrack"), "mediatype", "video");
    // Equal sizes need no motion effect. Otherwise the smaller ratio wins, so the whole picture
    // stays visible: 4096x2160 in 1920x1080 gives 0.46875 and 0.5, and 0.46875 fills the width
    // with bars above and below. Smaller clips are enlarged, 1280x720 by 1.5.
    if (clipWidth == sequenceWidth && clipHeight == sequenceHeight) return;

    // Fit the clip inside the sequence frame.
    const double scale = std::min(static_cast<double>(sequenceWidth) / clipWidth,
                                  static_cast<double>(sequenceHeight) / clipHeight);
    pugi::xml_node effect = clipItem.append_child("filter").append_child("effect");
    appendText(effect, "name", "Basic Motion");
    appendText(effect, "effectid", "basic");
    appendText(effect, "effectcategory", "motion");
    appendText(effect, "effecttype", "motion");
    appendText(effect, "mediatype", "video");
    pugi::xml_node parameter = effect.append_child("parameter");
    appendText(parameter, "name", "Scale");
    appendText(parameter, "parameterid", "scale");
    appendNumber(parameter, "valuemin", 0);
    appendNumber(parameter, "valuemax", 1000);
    appendText(parameter, "value", xmeml::scalePercentText(scale));
}

// Writes a single link, so an item tied to several others needs one call for each. Both indices
// are written as passed; xmeml counts them from 1.
pugi::xml_node XmlTimelineMaker::Impl::appendLink(pugi::xml_node clipItem, const std::string& clipItemId,
                                                  int32_t trackIndex, int32_t clipIndex, bool video)
{
    pugi::xml_node link = clipItem.append_child("link");
    appendText(link, "linkclipref", clipItemId);
    appendText(link, "mediatype", video ? "video" : "audio");
    appendNumber(link, "trackindex", trackIndex);
    appendNumber(link, "clipindex", clipIndex);
    return link;
}
