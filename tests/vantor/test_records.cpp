// Record defaults, the null-guarded reference and the ownership of the back references.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "define/records.h"

using sync_timecode::Time;

// Records built without arguments are compared with fixed defaults field by field, so a changed
// initialiser is noticed here before it alters an import or a sync. The next tests pin enum
// numbers, show what a copy shares with its source, and check the text raised when an empty
// reference is used. The last test links files and groups in cycles, then drops the owners step by
// step while weak pointers watch which records are freed. The tests share no state and can run in
// any order.
TEST(RecordDefaults, MediaFileInfoAndTimeCode)
{
    // A const object without an initialiser is refused by the compiler if the class has a plain
    // member with no default and no default constructor of its own.
    const MediaFileInfo m;
    EXPECT_EQ(m.fileType, MediaFileType::Audio);
    EXPECT_TRUE(m.isPreferenceAudioTC);
    // These three start at -1, unlike the zero defaults below, so a comparison with 0 does not
    // detect an unset value.
    EXPECT_EQ(m.timeCode.audioTrackID, -1);
    EXPECT_EQ(m.timeCode.audioChannelID, -1);
    EXPECT_EQ(m.timeCode.timeReference, -1);

    // Everything else is zero, false, empty or none.
    for (bool flag : {m.hasOriginalCreationDate, m.isSync, m.hasTimecodeTrack, m.isLinkSource, m.isLinked,
                      m.timeCode.isDF, m.timeCode.isDFAudioTC})
        EXPECT_FALSE(flag);
    EXPECT_EQ(m.r3dFileListCount, 0);
    EXPECT_EQ(m.groupID, 0);
    EXPECT_EQ(m.frameRate, 0.0f);
    EXPECT_EQ(m.imageWidth, 0);
    EXPECT_EQ(m.imageHeight, 0);
    EXPECT_EQ(m.videoTrackNum, 0);
    EXPECT_EQ(m.fileSize, 0u);
    EXPECT_EQ(m.fileDuration, 0.0);
    EXPECT_EQ(m.offsetTime, 0);
    // An absent exact duration differs from a duration of zero, a distinction that fileDuration
    // cannot make.
    EXPECT_FALSE(m.exactVideoDuration.has_value());
    // A weak pointer that was never set also counts as expired, so expired() does not tell "never
    // linked" from "already freed".
    EXPECT_TRUE(m.syncGroup.expired());
    EXPECT_TRUE(m.linkSource.expired());
    EXPECT_TRUE(m.linkGroup.empty());
    // The list holds addresses, so no string is copied; a failure prints the text found and not
    // the name of the field.
    for (const std::string* text :
         {&m.file, &m.fileUTI, &m.fileTypeDescription, &m.fileContainerType, &m.sourceURL, &m.fileCreationDate,
          &m.originalCreationDate, &m.rawOriginalCreationDate, &m.rawFileCreationDate, &m.uniqueDeviceID,
          &m.r3dReelIDFull, &m.manufacturer, &m.modelName, &m.serialNumber, &m.reelOrTape, &m.scene, &m.take,
          &m.fileUUID, &m.xmlMateData, &m.timeCode.fileTC, &m.timeCode.audioTC, &m.timeCode.fileUbits,
          &m.timeCode.audioUbits})
        EXPECT_TRUE(text->empty()) << *text;
    EXPECT_TRUE(m.imageData.empty());
    EXPECT_TRUE(m.channelNames.empty());
    EXPECT_TRUE(m.videoTracks.empty());
    EXPECT_TRUE(m.audioTracks.empty());
    EXPECT_TRUE(m.mateData.empty());
    EXPECT_EQ(m.timeCode.fileTcFPS, 0.0f);
    EXPECT_EQ(m.timeCode.audioTcFPS, 0.0f);
    EXPECT_TRUE(m.timeCode.streamTags.empty());
    EXPECT_TRUE(m.timeCode.audioTCExpand.empty());

    // The group number is 16 bits wide.
    static_assert(std::is_same_v<decltype(MediaFileInfo::groupID), int16_t>);

    // Uses the same -1 for its track and channel as the timeCode member of MediaFileInfo.
    const AudioTCInfo tc;
    EXPECT_FALSE(tc.isDF);
    EXPECT_EQ(tc.audioTrackID, -1);
    EXPECT_EQ(tc.audioChannelID, -1);
    EXPECT_EQ(tc.audioTcFPS, 0.0f);
    EXPECT_TRUE(tc.audioTC.empty() && tc.audioUbits.empty());
}

TEST(RecordDefaults, BroadcastWaveResultAndRate)
{
    const BwfTimecodeResult r;
    EXPECT_STREQ(BwfTimecodeResult::algorithmVersion, "bwf-ticks-v1");
    // An untouched result already reads as a file that was not accepted, so code that returns
    // early need not fill it in.
    EXPECT_EQ(r.status, "not_wave");
    EXPECT_FALSE(r.isWave || r.valid || r.structureValid || r.conflict);
    EXPECT_EQ(r.timeReference, 0u);
    EXPECT_EQ(r.sampleRate, 0);
    EXPECT_EQ(r.sampleCount, 0);
    EXPECT_EQ(r.ticks, 0);
    EXPECT_EQ(r.frameCount, 0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(r.rate, (TimecodeRate{0, 1, 0, false}));
    for (const std::string* text :
         {&r.label, &r.source, &r.warning, &r.bextSpeed, &r.ixmlRate, &r.ixmlFlag, &r.ixmlText})
        EXPECT_TRUE(text->empty());

    const TimecodeRate rate;
    EXPECT_EQ(rate.num, 0);
    // Starting the denominator at 1 makes an unset rate 0 / 1, so dividing num by den gives 0 and
    // not a division by zero.
    EXPECT_EQ(rate.den, 1);
    EXPECT_EQ(rate.nominalFPS, 0);
    EXPECT_FALSE(rate.isDF);
}

TEST(RecordDefaults, Tracks)
{
    const VideoTrack v;
    // A braced list in a range-based for needs one common element type, so changing the width of a
    // single field in it stops the build. The 16-bit and 32-bit fields therefore have separate
    // loops.
    for (int16_t n : {v.trackNumber, v.sourceTrackID, v.mediaTrackID, v.profile, v.level}) EXPECT_EQ(n, 0);
    for (int32_t n : {v.videoWidth, v.videoHeight, v.displayRotation, v.displayWidth, v.displayHeight})
        EXPECT_EQ(n, 0);
    EXPECT_EQ(v.frameRate, 0.0f);
    EXPECT_EQ(v.timeRange, (std::pair<double, double>{0.0, 0.0}));
    EXPECT_TRUE(v.codecName.empty() && v.fourCC.empty() && v.trackMateData.empty());

    const AudioTrack a;
    for (int16_t n : {a.trackNumber, a.sourceTrackID, a.mediaTrackID, a.channelMuteMask, a.bitDepth, a.channelCount})
        EXPECT_EQ(n, 0);
    EXPECT_EQ(a.sampleRate, 0);
    EXPECT_EQ(a.timeRange, (std::pair<double, double>{0.0, 0.0}));
    EXPECT_TRUE(a.channelMuteMaskExpand.empty() && a.codecName.empty() && a.fourCC.empty() &&
                a.trackMateData.empty());
}

TEST(RecordDefaults, SyncSettingAndResults)
{
    // Reading the audio timecode and muting its channel are on from the start; the other switches
    // have to be turned on by the caller.
    const SyncSetting s;
    EXPECT_EQ(s.syncType, SyncType::TC);
    EXPECT_TRUE(s.autoMuteAudioTCChannel);
    EXPECT_TRUE(s.autoReadAudioTC);
    EXPECT_FALSE(s.autoSetGroup || s.isLinearTimeMode || s.keepCameraAudio || s.addSyncInfoSuffix);
    EXPECT_EQ(s.syncedClipsNameMode, SyncedClipsNameMode::Video);
    EXPECT_EQ(s.syncedClipsMatadataMode, SyncedClipsMatadataMode::Video_only);
    EXPECT_TRUE(s.unnamedTrackSubrolePrefix.empty());
    EXPECT_EQ(s.mxfImportAudioType, MXFImportAudioType::All);

    // The plain times start at -1 but the exact ones at 0/1, so the two forms disagree until both
    // are set. LayoutGroup below starts both at zero.
    const SyncGroup g;
    EXPECT_EQ(g.startTime, -1.0);
    EXPECT_EQ(g.endTime, -1.0);
    EXPECT_EQ(g.length, -1.0);
    EXPECT_EQ(g.startPos, 0.0);
    for (const Time* t : {&g.exactStart, &g.exactEnd, &g.exactLength, &g.exactPosition}) EXPECT_EQ(*t, Time(0, 1));
    EXPECT_TRUE(g.group.empty());

    const LayoutGroup l;
    for (double d : {l.startTime, l.endTime, l.length, l.startPos}) EXPECT_EQ(d, 0.0);
    for (const Time* t : {&l.exactStart, &l.exactEnd, &l.exactLength, &l.exactPosition}) EXPECT_EQ(*t, Time(0, 1));
    EXPECT_TRUE(l.group.empty() && l.segments.empty());

    const SyncFileInfo f;
    // The slot number starts at 1, while the audio track number next to it starts at 0.
    EXPECT_EQ(f.sourceSlotID, 1);
    EXPECT_EQ(f.audioTrackId, 0);
    for (double d : {f.sourceIn, f.startTime, f.length, f.startPos}) EXPECT_EQ(d, 0.0);
    for (const Time* t : {&f.exactSourceIn, &f.exactStartTime, &f.exactLength, &f.exactStartPos})
        EXPECT_EQ(*t, Time(0, 1));
    EXPECT_TRUE(f.segmentId.empty());
    EXPECT_FALSE(f.fileInfo);

    const SyncInfo i;
    EXPECT_EQ(i.groupCounter, 0);
    EXPECT_EQ(i.startTime, 0.0);
    EXPECT_EQ(i.length, 0.0);
    EXPECT_EQ(i.exactStartTime, Time(0, 1));
    EXPECT_EQ(i.exactLength, Time(0, 1));
    // The embedded setting has to come up with the SyncSetting defaults checked at the top of this
    // test, not with all switches off.
    EXPECT_TRUE(i.setting.autoReadAudioTC && i.setting.autoMuteAudioTCChannel && !i.setting.autoSetGroup);
    EXPECT_TRUE(i.videoSyncTracks.empty() && i.audioSyncTracks.empty() && i.fileInfoMap.empty() &&
                i.layoutGroups.empty() && i.syncMap.empty() && i.iffyFiles.empty());
}

// One member of each enum is pinned, so an entry inserted before it without an explicit number
// shifts its value and fails here.
TEST(RecordEnums, ValuesAreFixed)
{
    EXPECT_EQ(static_cast<int32_t>(DoubleTimecodeMode::AudioTC), 2);
    // Movie is the zero value while a new MediaFileInfo starts as Audio, so clearing the field to
    // zero does not restore its default.
    EXPECT_EQ(static_cast<int32_t>(MediaFileType::Movie), 0);
    EXPECT_EQ(static_cast<int32_t>(SyncType::TC_Soundroll), 3);
    EXPECT_EQ(static_cast<int32_t>(SyncedClipsNameMode::Audio_Video), 3);
    EXPECT_EQ(static_cast<int32_t>(SyncedClipsMatadataMode::Video_nonAudio), 5);
    EXPECT_EQ(static_cast<int32_t>(MXFImportAudioType::OneToEight), 3);
    // The casts above would pass with another width as well, so the storage type is checked
    // separately.
    static_assert(std::is_same_v<std::underlying_type_t<SyncType>, int32_t>);
}

// Copying a file record duplicates even the vectors nested in its tracks: the copy's mask grows to
// 2, 3 while the original keeps 2. Copying a segment duplicates just the pointer, so both segments
// refer to one file record.
TEST(RecordCopies, ValuesDeepSharedReferencesShallow)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->audioTracks.resize(1);
    file->audioTracks[0].channelMuteMaskExpand = {2};
    file->imageData = {1, 2, 3, 4};

    MediaFileInfo copy = *file;
    copy.audioTracks[0].channelMuteMaskExpand.push_back(3);
    copy.imageData[0] = 9;
    EXPECT_EQ(file->audioTracks[0].channelMuteMaskExpand, (VectorShort{2}));
    EXPECT_EQ(file->imageData[0], 1);

    SyncFileInfo segment;
    segment.fileInfo = file;
    SyncFileInfo segmentCopy = segment;
    EXPECT_EQ(segmentCopy.fileInfo.get(), file.get());
}

TEST(SyncExceptionTest, DescriptionIsTheMessage)
{
    const SyncException e("invalid time");
    EXPECT_STREQ(e.what(), "invalid time");
    const SyncException copy = e;
    EXPECT_STREQ(copy.what(), "invalid time");
    // Reading through the base class shows what a handler for std::exception would receive.
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), "invalid time");
}

// Wrapping a null pointer is allowed; the exception comes at the first access and carries the line
// and function given when the wrapper was built.
TEST(CheckedPtrTest, EmptyReferenceRaisesWithLineAndFunction)
{
    const struct {
        int32_t line;
        const char* function;
        const char* text;
    } cases[] = {
        {149, "importFile", "Error!!! ptr is null, line: 149 func: importFile"},
        {382, "createNewSyncGroup", "Error!!! ptr is null, line: 382 func: createNewSyncGroup"},
    };
    for (const auto& c : cases) {
        CheckedPtr<SyncGroup> empty(nullptr, c.line, c.function);
        // EXPECT_THROW checks the type but not the message, so the exception is caught by hand,
        // and ADD_FAILURE covers the case where nothing is thrown.
        try {
            (void)empty->startTime;
            ADD_FAILURE() << "no exception for " << c.function;
        } catch (const SyncException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }

    auto file = std::make_shared<MediaFileInfo>();
    file->groupID = 7;
    auto checked = CHECKED_PTR(file);
    EXPECT_EQ(checked->groupID, 7);
    EXPECT_EQ(checked.shared().get(), file.get());

    std::shared_ptr<MediaFileInfo> none;
    // The message names the line where the guard is made, not where it is used, so this line must
    // stay directly above the CHECKED_PTR call.
    const int32_t line = __LINE__ + 1;
    auto guarded = CHECKED_PTR(none);
    EXPECT_THROW((void)*guarded, SyncException);
    try {
        (void)guarded->file;
    } catch (const SyncException& e) {
        // GoogleTest places each test's code in a method named TestBody, which is the function
        // name the macro picks up.
        EXPECT_EQ(std::string(e.what()),
                  "Error!!! ptr is null, line: " + std::to_string(line) + " func: TestBody");
    }
}

// The facade's file map owns the records; sync results own their groups, groups their
// members. The back references (link source, link group, the file's sync group) only
// observe, so a record that leaves the map and the result is freed with its picture.
TEST(RecordOwnership, RemovedFileIsFreedWhileItsLinkGroupRemains)
{
    std::map<std::string, MediaFileInfoPtr> files;
    for (const char* path : {"/a/cam.mov", "/a/cam2.mov", "/a/sound.wav"}) {
        auto m = std::make_shared<MediaFileInfo>();
        m->sourceURL = path;
        m->imageWidth = 64;
        m->imageHeight = 36;
        // Four bytes per pixel make 64 x 36 x 4 = 9216 bytes, which are released along with the
        // record.
        m->imageData.assign(64 * 36 * 4, 0x7F);
        files[path] = m;
    }
    // This local pointer is one more owner of the sound file, so it has to be reset before the map
    // alone can decide the record's lifetime.
    auto source = files["/a/sound.wav"];
    source->isLinkSource = true;
    for (auto& [path, m] : files) {
        // Every record is linked to all three, itself included, so owning pointers here would keep
        // the whole set alive for good.
        for (auto& [otherPath, other] : files) m->linkGroup.insert(other);
        if (m != source) {
            m->linkSource = source;
            m->isLinked = true;
        }
    }
    // Also a back link to the linked file, which closes a cycle with its own link source.
    source->linkSource = files["/a/cam.mov"];

    SyncInfo result;
    auto group = std::make_shared<SyncGroup>();
    // After this loop a record is owned by files, by the group and by result.fileInfoMap, while
    // its syncGroup merely points back.
    for (auto& [path, m] : files) {
        group->group.push_back(m);
        m->syncGroup = group;
        result.fileInfoMap[path] = m;
    }
    result.syncMap["key"].push_back(group);
    std::weak_ptr<SyncGroup> watchGroup = group;
    // Leaves the entry in syncMap as the group's one owner, so watchGroup expires as soon as the
    // result is cleared.
    group.reset();

    // The watchers are weak, so observing the records does not extend their lives.
    std::weak_ptr<MediaFileInfo> removed = files["/a/cam.mov"];
    std::weak_ptr<MediaFileInfo> kept = files["/a/cam2.mov"];
    std::weak_ptr<MediaFileInfo> keptSource = source;
    source.reset();

    // Removing a file drops it from the map and clears the kept sync result.
    testing::internal::CaptureStdout();
    // Erasing the entry does not free the record yet, since the group and fileInfoMap still own
    // it. It goes when the result is replaced on the next line, and the output of both steps is
    // captured because the destructor prints.
    files.erase("/a/cam.mov");
    result = SyncInfo{};
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(removed.expired());
    EXPECT_NE(printed.find("~MediaFileInfo()"), std::string::npos);
    EXPECT_TRUE(watchGroup.expired());
    ASSERT_FALSE(kept.expired());
    ASSERT_FALSE(keptSource.expired());
    // Locking makes the test a temporary owner of the record, which is why stillThere is reset
    // before the map is cleared.
    auto stillThere = kept.lock();
    EXPECT_EQ(stillThere->linkSource.lock(), keptSource.lock());
    EXPECT_EQ(stillThere->linkGroup.size(), 3u);  // the removed member's entry is expired, not dangling
    std::size_t alive = 0;
    // Of the three entries, cam2.mov itself and sound.wav are still alive, and cam.mov is gone.
    for (const auto& member : stillThere->linkGroup) alive += member.expired() ? 0 : 1;
    EXPECT_EQ(alive, 2u);
    // The sound file pointed at cam.mov, so its link has expired although the sound file itself
    // lives on.
    EXPECT_TRUE(keptSource.lock()->linkSource.expired());
    stillThere.reset();

    // Dropping the rest frees everything, cycles included.
    files.clear();
    // The map held the last owning pointers; the two records still refer to each other, but
    // weakly, so neither keeps the other alive.
    EXPECT_TRUE(kept.expired());
    EXPECT_TRUE(keptSource.expired());
}
