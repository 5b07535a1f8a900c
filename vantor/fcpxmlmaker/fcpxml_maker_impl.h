/*
 * Keeps one pugixml tree and the state that its writers share. The element writers append to the
 * parent they are given and return a node handle, so the caller goes on filling the new element in
 * place. The multicam media and the project lay out their segments through the same clip and gap
 * writers. For DaVinci both then pass through a retiming that looks up frame rates below the
 * resources node, so formats and assets must be in the tree before either is written.
 */
#pragma once
// The state and the writers behind FcpXMLMaker. One maker builds one document:
// resources (formats, assets, the multicam media), then the library (event,
// synced clips, project, multicam clip), then the conform pass, then the save.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "define/records.h"
#include "fcpxmlmaker/fcpxml_maker.h"
#include "fcpxmlmaker/fcpxml_xml.h"

namespace fcpxml {

inline constexpr int32_t kVersion15 = 0;
inline constexpr int32_t kVersion16 = 1;
inline constexpr int32_t kVersion17 = 2;
// A flavour rather than a later version: the root says 1.7 for it, and isDaVinci() turns on the
// frame retiming of the multicam and the project.
inline constexpr int32_t kDaVinci = 100;

// One DaVinci per-track audio asset whose sound the save writes as a MOV file.
struct AudioExportRecord {
    std::string sourcePath;
    int32_t audioTrackIndex = 0;  // ordinal among the file's audio tracks (and audio streams)
    // A handle into a pugixml document, which owns the node; it must not be used once that node is
    // gone.
    pugi::xml_node assetNode;
};

struct FormatInfo {
    std::string key;
    std::string name;
    std::string frameDuration;
    int32_t width = 1280;
    int32_t height = 720;
};

using MetadataMap = std::map<std::string, std::string>;

// getExactTime(mode, withOffset), or 0 without such a start.
Time exactStartOrZero(const MediaFileInfo& file, DoubleTimecodeMode mode, bool withOffset);

// The file name without its extension.
std::string clipName(const MediaFileInfo& file);

}  // namespace fcpxml

struct FcpXMLMaker::Impl {
    using Time = fcpxml::Time;
    using Rate = fcpxml::Rate;
    using Node = pugi::xml_node;

    explicit Impl(int32_t version);

    // ---- State -------------------------------------------------------------
    std::string saveError;  // why save failed
    std::vector<fcpxml::AudioExportRecord> audioExports;
    int32_t version = 0;
    int32_t syncGroupCounter = 1;
    std::string mediaId;
    pugi::xml_document document;
    Node root;
    Node resources;
    Node library;
    bool remainingVideo = false;
    bool remainingAudio = false;
    std::map<std::string, std::string> formatIds;
    std::map<std::string, std::string> assetIds;
    // Must be filled before the multicam or the project is written. Its syncType decides whether
    // positions count from the start timecode (TC and TC_Date) or from zero, and whether movie
    // files on audio tracks get clips there (TC only).
    SyncSetting syncSetting;
    bool isDF = false;
    bool hasWaveFile = false;
    int32_t audioAngleCount = 0;  // audio angles the multicam media wrote

    bool isDaVinci() const { return version == fcpxml::kDaVinci; }

    // ---- Document, formats and assets ----------------------------------------
    void writeResource(const SyncInfo& syncInfo, const std::string& name, int32_t width, int32_t height, float fps,
                       bool isLinearTimeMode, bool isDF, bool isInterlacedScanning);
    static std::string videoFormatName(int32_t width, int32_t height, double fps, bool interlaced);
    // The DaVinci retiming reads this text back and turns it over to get the rate: a frame of
    // 1001/30000 seconds gives 30000/1001 frames a second. A duration that is not positive leaves
    // the format without a rate.
    static std::string frameDurationText(double fps);
    static fcpxml::FormatInfo formatKeyOf(const MediaFileInfo& file);
    // The multicam and the project sequence both refer to the id format_0, so a format with that
    // id has to be in the resources.
    Node appendFormat(Node parent, const std::string& id, const std::string& name, const std::string& frameDuration,
                      int32_t width, int32_t height, const std::string& colorSpace);
    Node appendAsset(Node parent, const std::string& id, const std::string& name, const std::string& src,
                     const std::string& formatId, const Time& duration, const Time& start, bool hasVideo,
                     bool hasAudio, int32_t audioSources, int32_t audioChannels, int32_t audioRate);
    // Added to a segment's exactSourceIn to get the start of its clip, which is therefore media
    // time and not timeline time: media that starts at 3600 s, entered 5 s in, gives 3605 s.
    Time assetStartTime(const MediaFileInfo& file) const;
    static bool needsSplitAudio(const MediaFileInfo& file);
    const std::string& assetIdOf(const MediaFileInfo& file) const;
    std::string formatIdOf(const MediaFileInfo& file) const;

    // ---- Element writers -----------------------------------------------------
    Node appendSequence(Node project, const Time& duration, const std::string& formatId, const Time& tcStart,
                        const std::string& audioLayout, int32_t audioRate, const std::string& keywords);
    // The offset is in the time of the parent: the base plus the position in a spine or an angle,
    // but kGapStart plus the distance from the gap's beginning inside a gap. Lane 0 goes to items
    // that follow one another in a spine or an angle; connected clips take positive lanes for
    // video tracks and negative ones for audio tracks.
    Node appendClip(Node parent, const std::string& name, std::optional<Time> offset, const Time& duration,
                    const Time& start, int64_t lane, bool dropFrame, const std::string& formatId,
                    std::optional<Time> tcStart);
    // The project and the angles pass kGapStart as the start, and clips connected to a gap count
    // from there: one that begins 2 s into the gap has the offset kGapStart + 2 s.
    Node appendGap(Node parent, const Time& offset, const Time& duration, const Time& start);
    // The ref is the key under which the retiming finds the asset's start, duration and rate; a
    // video whose asset has no known rate keeps its start.
    Node appendVideo(Node parent, const Time& offset, const Time& duration, const Time& start, const std::string& ref);
    Node appendAudio(Node parent, const Time& offset, const Time& duration, const Time& start, const std::string& ref,
                     const std::string& srcCh, int64_t lane, int32_t srcID, const std::string& role);
    Node appendAudioChannelSource(Node parent, const std::string& role, const std::string& srcCh);
    Node appendAudioChannelSource(Node parent, const std::string& role, int32_t srcCh, bool active);
    Node appendConformRate(Node parent, float rate);
    Node appendKeyword(Node parent, const Time& duration, const Time& start, const std::string& value);
    Node appendMetadata(Node parent, const fcpxml::MetadataMap& map);
    bool mutedForExport(const AudioTrack& track, int32_t channel) const;
    std::string audioRole(const MediaFileInfo& file, int64_t channel) const;

    // ---- Clip media ------------------------------------------------------------
    void appendClipMedia(Node clip, const MediaFileInfo& file, float fps, bool remaining, Node laneParent,
                         const Time& laneBase);
    void appendSegmentMedia(Node clip, const SyncFileInfo& segment, float fps, bool isAudio);
    void davinciFormatFix(Node clip, const MediaFileInfo& file, float fps);
    void davinciFrameFix(Node clip, const MediaFileInfo& file, const Time& start, float fps);

    // ---- Project and DaVinci retiming ------------------------------------------
    Node appendProject(Node event, const SyncInfo& syncInfo, const std::string& name, float fps, int32_t audioRate,
                       bool isLinearTimeMode);
    // Throws std::invalid_argument when fps matches no known rate. Positions are rounded relative
    // to the old tcStart and then added to the rounded one. A clip's length is the distance
    // between its rounded ends, cut back if it would outlast the clip: at 25 fps, a clip at 1.01 s
    // lasting 1.02 s begins on frame 25, its end at 2.03 s rounds to frame 51, and since 26 frames
    // exceed 1.02 s it ends on frame 50.
    void retimeDavinciTimeline(Node element, float fps);
    // The clips of the event (sync clips, clips of one file) onto whole frames of their
    // formats, or of the export rate for a format without a frame rate.
    void retimeDavinciEventClips(Node event, float fps);
    // Every angle that shows something lasts until `end` (the multicam's end, on its frames).
    void endDavinciAngles(Node multicam, const Time& end);

    // ---- Multicam media ----------------------------------------------------------
    Node appendMulticamMedia(Node parent, const SyncInfo& syncInfo, const std::string& name, float fps,
                             bool isLinearTimeMode, int32_t assetCount, bool isDF);
    Node appendMulticam(Node media, const std::string& formatId, const Time& tcStart, bool isDF);
    Node appendAngle(Node multicam, const std::string& name, const std::string& angleId,
                     const std::vector<SyncFileInfo>& segments, float fps, const Time& syncLength, bool isAudio,
                     const Time& offset);

    // ---- Library, events and multicam clips ----------------------------------------
    void writeLibrary(const SyncInfo& syncInfo, const std::string& name, float fps, int32_t audioRate,
                      bool isLinearTimeMode, bool includeSyncedClips);
    Time appendSyncedClips(Node event, const SyncInfo& syncInfo, float fps);
    struct GroupMembers {
        fcpxml::MetadataMap metadata;
        std::vector<const MediaFileInfo*> audio;
        std::vector<const MediaFileInfo*> video;
    };
    GroupMembers syncGroupMetadata(const SyncGroup& group) const;
    std::string syncedClipName(const MediaFileInfo& video, const std::vector<const MediaFileInfo*>& audio) const;
    void appendSpine(Node syncClip, float fps, const Time& groupStart, Time groupLength, const MediaFileInfo& video,
                     const std::vector<const MediaFileInfo*>& audio);
    void appendGapAudio(Node gap, const std::vector<const MediaFileInfo*>& files, const Time& groupStart, float fps);
    Node appendSyncClip(Node event, const std::string& name, const Time& duration, const Time& start,
                        const std::string& formatId);
    Node appendMcSource(Node mcClip, const std::string& angleId, const std::string& srcEnable);
    void appendKeywordCollections(Node event);

    // ---- Save --------------------------------------------------------------------------
    bool save(const std::string& path);
};
