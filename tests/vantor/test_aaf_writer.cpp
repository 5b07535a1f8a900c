// The AAF composition writer, read back through libgsf and our own reader of the
// stored format: mob chains, slots, edit rates, lengths, timecode, descriptors,
// locators and references, for a table of sync results and the edge cases.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <ostream>
#include <map>
#include <set>
#include <tuple>

#include "aaf_fixtures.h"
#include "aaf_reader.h"
#include "xmeml_fixtures.h"

namespace {

using namespace aaf_test;
namespace fs = std::filesystem;

// Identifiers of the data definitions, in the lower-case text that dataKind() returns, so kinds
// can be compared as plain strings.
const char* kPicture = "01030202-0100-0000-060e-2b3404010101";
const char* kSound = "01030202-0200-0000-060e-2b3404010101";
const char* kTimecodeKind = "01030201-0100-0000-060e-2b3404010101";
// Text of a 32-byte mob identifier made of zeros, which followChain() expects in the last source
// clip of a chain.
const std::string kZeroMob(64, '0');

// n × num / den rounded to nearest, halves away from zero: the reference for edit units.
int64_t units(const Time& t, int64_t num, int64_t den)
{
    // 128 bits, because a time value multiplied by a rate may not fit in 64. With n = 3 and d = 2
    // the formula gives (6 + 2) / 4 = 2, and with n = -3 it gives -2. It relies on d being
    // positive, as integer division truncates towards zero.
    const __int128 n = static_cast<__int128>(t.value()) * num;
    const __int128 d = static_cast<__int128>(t.scale()) * den;
    return static_cast<int64_t>(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

// Follows the component's reference to its data definition. An unresolved reference gives an empty
// string, so a comparison fails with a message instead of a crash.
std::string dataKind(const StoredObject& component)
{
    const StoredObject* def = component.target("DataDefinition");
    return def ? def->auid("Identification") : "";
}

// An exported file read back. The reader is null when writing or reading failed, so callers assert
// on file before using it.
struct Export {
    std::unique_ptr<AafFile> file;
    std::string path;
};

// Exports into a scratch folder of its own and reopens the result from disk. Failures are recorded
// with EXPECT because the function returns a value; whatever the reader finds wrong with the
// storage is charged to the calling test.
Export exportAndRead(const SyncInfo& info, const std::string& name, float rate = 25, bool isDF = false,
                     int32_t type = 0, bool linear = false)
{
    Export e;
    e.path = scratchFolder(name) + "/" + name + ".aaf";
    AAFWriter writer;
    const int32_t code = exportAAF(writer, info, e.path, rate, isDF, type, linear);
    EXPECT_EQ(code, 0);
    if (code < 0) return e;
    std::string error;
    e.file = AafFile::open(e.path, &error);
    EXPECT_TRUE(e.file) << error;
    if (e.file) {
        // The header stores the sector size as a power of two: 1 << 12 is 4096.
        EXPECT_EQ(e.file->sectorShift(), 12u) << "4096-byte sectors";
        for (const auto& p : e.file->problems()) ADD_FAILURE() << p;
    }
    return e;
}

// Returns the first composition mob or null. The table test checks the number of mobs separately,
// so a second composition would not slip through there.
const StoredObject* compositionOf(const AafFile& file)
{
    for (const StoredObject* m : file.mobs())
        if (m->className == "CompositionMob") return m;
    return nullptr;
}

// Searches by SlotID and not by position, because IDs may have gaps: a muted channel leaves a
// master with slots 1 and 3.
const StoredObject* slotOf(const StoredObject& mob, uint32_t slotID)
{
    for (const StoredObject* s : mob.children("Slots"))
        if (s->u32("SlotID") == slotID) return s;
    return nullptr;
}

// The class has to be checked along with the name, since the file source mob carries the same name
// as its master.
const StoredObject* masterNamed(const AafFile& file, const std::string& name)
{
    for (const StoredObject* m : file.mobs())
        if (m->className == "MasterMob" && m->string("Name") == name) return m;
    return nullptr;
}

// Follows master slot -> file source slot -> physical source slot; checks the kinds
// and that the chain ends in a zero reference. Returns the physical mob.
const StoredObject* followChain(const AafFile& file, const StoredObject& master, uint32_t slotID,
                                const std::string& kind)
{
    const StoredObject* mob = &master;
    uint32_t slot = slotID;
    // Step 0 looks at the master, step 1 at the file source and step 2 at the physical source. The
    // data kind must stay the same on all three.
    for (int step = 0; step < 3; ++step) {
        const StoredObject* s = slotOf(*mob, slot);
        if (!s) {
            ADD_FAILURE() << "no slot " << slot << " in " << mob->string("Name");
            return nullptr;
        }
        const StoredObject* clip = s->child("Segment");
        if (!clip || clip->className != "SourceClip" || dataKind(*clip) != kind) {
            ADD_FAILURE() << "slot " << slot << " of " << mob->string("Name") << " is not a source clip of its kind";
            return nullptr;
        }
        // At the physical source the reference must be empty in both parts, mob identifier and
        // slot number. A chain that went on would fail here.
        if (step == 2) {
            EXPECT_EQ(clip->mobID("SourceID"), kZeroMob);
            EXPECT_EQ(clip->u32("SourceMobSlotID"), 0u);
            return mob;
        }
        const StoredObject* next = file.mob(clip->mobID("SourceID"));
        if (!next) {
            ADD_FAILURE() << "reference of " << mob->string("Name") << " does not resolve";
            return nullptr;
        }
        EXPECT_EQ(next->className, "SourceMob");
        // The slot number in the clip counts in the mob it refers to, so slot and mob have to move
        // on together.
        slot = clip->u32("SourceMobSlotID");
        mob = next;
    }
    // Not reached, as step 2 returns in each of its branches; it gives the function a value on
    // every path.
    return nullptr;
}

// The parts of a sequence component the tests compare: its class, its length in the edit units of
// its slot, and its data kind.
struct Component {
    std::string cls;
    int64_t length;
    std::string kind;
};

// Lists the components in stored order. A missing segment or one that is no Sequence, such as the
// timecode slot's, gives an empty list.
std::vector<Component> componentsOf(const StoredObject& slot)
{
    std::vector<Component> out;
    const StoredObject* seq = slot.child("Segment");
    if (!seq || seq->className != "Sequence") return out;
    for (const StoredObject* c : seq->children("Components")) out.push_back({c->className, c->i64("Length"), dataKind(*c)});
    return out;
}

// ---------------------------------------------------------------------------------------------
// A table of sync results, each read back and checked from what the sync result says.

struct Case {
    // Serves as test name, scratch folder, file name and composition name. GoogleTest requires it
    // to be unique and to consist of letters, digits and underscores.
    std::string name;
    float rate;
    bool isDF;
    // Selects the descriptor of the physical source: the test expects a TapeDescriptor for 0 and
    // an ImportDescriptor otherwise.
    int32_t type;
    // Builds the sync result when the test runs, so listing the cases does not create any records.
    std::function<SyncInfo()> make;
    // The exact fraction expected in the file for rate, for example 30000/1001 for 29.97.
    Rational editRate;
    // Whole frames per timecode second: 30 for 29.97 and 24 for 23.976.
    uint16_t timecodeBase;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// Case; without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The segments are placed by hand from the start times of the files, so start, position and
// timecode have to be changed together within a row.
std::vector<Case> cases()
{
    return {
        {"camera_and_recorder", 25, false, 0,
         [] {
             auto cam = makeMovie("/media/Day 1/A001_C002.mov", 25, false, "10:00:00:00", 60);
             // Starts at 35995 s, five seconds before the camera's 10:00:00:00 (36000 s). The
             // camera segment therefore lies at 5 s and the composition starts at 35995 s.
             auto wav = makeWave("/media/Day 1/T001.wav", 25, false, Time(36000, 1) - Time(5, 1), 90);
             return makeSyncInfo({{makeSegment(cam, Time(5, 1), Time(60, 1))}},
                                 {{makeSegment(wav, Time(0, 1), Time(90, 1), 1)}}, Time(35995, 1));
         },
         {25, 1}, 25},
        {"two_cameras_batch", 25, false, 1,
         [] {
             auto a = makeMovie("/media/A/A001.mov", 25, false, "11:00:00:00", 30);
             // Its label is ten seconds later than the first camera's, which puts its segment at
             // 10 s on a second video track.
             auto b = makeMovie("/media/B/B001.mov", 25, false, "11:00:10:00", 30, {AudioSpec{4}});
             auto w = makeWave("/media/S/S001.wav", 25, false, Time(39600, 1), 40, AudioSpec{8});
             return makeSyncInfo({{makeSegment(a, Time(0, 1), Time(30, 1))}, {makeSegment(b, Time(10, 1), Time(30, 1))}},
                                 {{makeSegment(w, Time(0, 1), Time(40, 1), 1)}}, Time(39600, 1));
         },
         {25, 1}, 25},
        {"drop_frame_2997", 29.97f, true, 0,
         [] {
             auto cam = makeMovie("/media/DF/C0001.mp4", 29.97f, true, "01:00:00;00", 45);
             // Drop-frame 01:00:00;00 is frame 107892: 108000 less two labels in each of 54
             // minutes. Times 1001/30000 that is 3599.9964 s, so sound and picture start together.
             auto wav = makeWave("/media/DF/SR01.wav", 29.97f, true, Time(107892 * 1001, 30000), 50);
             return makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(45, 1))}},
                                 {{makeSegment(wav, Time(0, 1), Time(50, 1), 1)}});
         },
         {30000, 1001}, 30},
        {"film_23976", 23.976f, false, 1,
         [] {
             auto cam = makeMovie("/media/Film/A003.mov", 23.976f, false, "14:30:00:00", 20);
             // The label 14:30:00:00 stands for 52200 timecode seconds of 24 frames. At 24000/1001
             // they last 52200 × 1.001 = 52252.2 real seconds.
             auto wav = makeWave("/media/Film/A003_sound.wav", 23.976f, false, Time(52200 * 1001, 1000), 25);
             // Half a second is 11.988 frames at this rate, so the segment does not begin on a
             // frame boundary and the rounding is put to the test.
             return makeSyncInfo({{makeSegment(cam, Time(1, 2), Time(20, 1))}},
                                 {{makeSegment(wav, Time(0, 1), Time(25, 1), 1)}});
         },
         {24000, 1001}, 24},
        {"audio_48k_96k", 25, false, 0,
         [] {
             auto cam = makeMovie("/media/HR/A001.mov", 25, false, "09:00:00:00", 10);
             auto w48 = makeWave("/media/HR/48k.wav", 25, false, Time(32400, 1), 10, AudioSpec{2, 48000});
             // Lies on a track of its own, so that its lanes get an edit rate of 96000 next to
             // lanes of 48000.
             auto w96 = makeWave("/media/HR/96k.wav", 25, false, Time(32400, 1), 10, AudioSpec{2, 96000});
             return makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(10, 1))}},
                                 {{makeSegment(w48, Time(0, 1), Time(10, 1), 1)},
                                  {makeSegment(w96, Time(0, 1), Time(10, 1), 1)}});
         },
         {25, 1}, 25},
        {"files_without_timecode", 25, false, 1,
         [] {
             auto cam = makeMovie("/media/NoTC/clip.mov", 25, false, "", 12);
             // Neither file has a timecode, so the memo is simply set behind the camera, from 12 s
             // to 27 s.
             auto mp3 = makeAudioFile("/media/NoTC/voice memo.mp3", 15);
             return makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(12, 1))}},
                                 {{makeSegment(mp3, Time(12, 1), Time(15, 1), 1)}});
         },
         {25, 1}, 25},
    };
}

class SyncResults : public ::testing::TestWithParam<Case> {};

// Derives each expected value from the sync result and compares it with the file, working inwards:
// number of mobs, timecode slot, picture slots, sound lanes, reference chains, and finally the
// descriptors and timecode of each source file.
TEST_P(SyncResults, ReadBackAsComposedAndChained)
{
    const Case& c = GetParam();
    const SyncInfo info = c.make();
    const Export e = exportAndRead(info, c.name, c.rate, c.isDF, c.type);
    ASSERT_TRUE(e.file);
    const AafFile& file = *e.file;

    // One composition and three mobs per file.
    ASSERT_EQ(file.mobs().size(), 1 + 3 * info.fileInfoMap.size());
    const StoredObject* comp = compositionOf(file);
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->string("Name"), c.name + " SyncMap");
    EXPECT_EQ(comp->auid("UsageCode"), "0d010102-0101-0700-060e-2b3404010101");

    // Computed with the exact fraction and not the float rate, so the expected value carries no
    // floating-point error.
    const int64_t compLength = units(info.exactLength, c.editRate.numerator, c.editRate.denominator);
    const StoredObject* tc = slotOf(*comp, 1);
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->string("SlotName"), "TC1");
    EXPECT_EQ(tc->rational("EditRate"), c.editRate);
    const StoredObject* tcSeg = tc->child("Segment");
    ASSERT_TRUE(tcSeg);
    EXPECT_EQ(tcSeg->className, "Timecode");
    EXPECT_EQ(dataKind(*tcSeg), kTimecodeKind);
    EXPECT_EQ(tcSeg->u16("FPS"), c.timecodeBase);
    EXPECT_EQ(tcSeg->u8("Drop"), c.isDF ? 1 : 0);
    EXPECT_EQ(tcSeg->i64("Length"), compLength);
    // The export ran without linear mode, so the count starts at zero even where the sync result
    // has a start time.
    EXPECT_EQ(tcSeg->i64("Start"), 0);

    // Slots: video tracks, then one lane per audio channel, ids and physical numbers in order.
    uint32_t slotID = 2;
    for (size_t v = 0; v < info.videoSyncTracks.size(); ++v, ++slotID) {
        const StoredObject* slot = slotOf(*comp, slotID);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->rational("EditRate"), c.editRate);
        EXPECT_EQ(slot->u32("PhysicalTrackNumber"), v + 1);
        int64_t total = 0;
        for (const auto& comp : componentsOf(*slot)) {
            EXPECT_EQ(comp.kind, kPicture);
            total += comp.length;
        }
        // Clips and fillers together must fill the whole composition; a wrongly rounded clip or a
        // missing filler at the end changes this sum.
        EXPECT_EQ(total, compLength);
    }
    uint32_t lane = 1;
    for (const auto& track : info.audioSyncTracks) {
        // The number of lanes and their edit rate come from the first audio track of the first
        // file on the track, even if later files differ.
        const auto& first = track.front().fileInfo->audioTracks.front();
        for (int16_t ch = 1; ch <= first.channelCount; ++ch, ++slotID, ++lane) {
            const StoredObject* slot = slotOf(*comp, slotID);
            ASSERT_TRUE(slot) << "lane slot " << slotID;
            EXPECT_EQ(slot->rational("EditRate"), (Rational{first.sampleRate, 1}));
            EXPECT_EQ(slot->u32("PhysicalTrackNumber"), lane);
            int64_t total = 0;
            for (const auto& comp : componentsOf(*slot)) total += comp.length;
            // Sound lengths are counted in samples of the lane's rate and not in frames of the
            // composition.
            EXPECT_EQ(total, info.exactLength.rescale(first.sampleRate));
        }
    }
    // Slot IDs run from 1 without a gap and slotID is now one past the last, so this check catches
    // any surplus slot.
    EXPECT_EQ(comp->children("Slots").size(), slotID - 1);

    // Every source clip of the composition reaches a physical source through its chain,
    // in the units of its slot, and starts where its segment does.
    std::set<std::string> reached;
    for (const StoredObject* slot : comp->children("Slots")) {
        const StoredObject* seq = slot->child("Segment");
        if (seq->className != "Sequence") continue;
        for (const StoredObject* clip : seq->children("Components")) {
            if (clip->className != "SourceClip") continue;
            const StoredObject* master = file.mob(clip->mobID("SourceID"));
            ASSERT_TRUE(master);
            EXPECT_EQ(master->className, "MasterMob");
            const StoredObject* phys = followChain(file, *master, clip->u32("SourceMobSlotID"), dataKind(*clip));
            ASSERT_TRUE(phys);
            EXPECT_EQ(phys->string("Name"), master->string("Name") + ".PHYS");
            // No row of the table passes a source offset to makeSegment(), hence zero.
            // SourceStartsCountInTheUnitsOfTheirSource covers other starts.
            EXPECT_EQ(clip->i64("StartTime"), 0);
            reached.insert(master->string("Name"));
        }
    }
    // Each file must be used by at least one clip. The names are collected in a set, which needs
    // distinct file stems within a row.
    EXPECT_EQ(reached.size(), info.fileInfoMap.size());
    for (const std::string& problem : checkTimeline(file, info, c.rate)) ADD_FAILURE() << problem;

    // Per file: descriptors, locators, timecode of the physical source.
    for (const auto& [path, media] : info.fileInfoMap) {
        // The file name without its last extension. Master and file source share this name, and
        // the physical source adds ".PHYS".
        const std::string stem = media->file.substr(0, media->file.rfind('.'));
        const StoredObject* master = masterNamed(file, stem);
        ASSERT_TRUE(master) << stem;
        const StoredObject* fileMob = nullptr;
        const StoredObject* physMob = nullptr;
        for (const StoredObject* m : file.mobs()) {
            if (m->className != "SourceMob") continue;
            if (m->string("Name") == stem) fileMob = m;
            if (m->string("Name") == stem + ".PHYS") physMob = m;
        }
        ASSERT_TRUE(fileMob && physMob);

        const StoredObject* physDesc = physMob->child("EssenceDescription");
        ASSERT_TRUE(physDesc);
        EXPECT_EQ(physDesc->className, c.type == 0 ? "TapeDescriptor" : "ImportDescriptor");
        const std::string url = "file://" + media->sourceURL;
        std::string encoded;
        // Spaces are the one character in the table's paths that needs escaping, so replacing them
        // is enough here; LocatorsArePercentEncodedUtf8 covers more.
        for (char ch : url) encoded += ch == ' ' ? std::string("%20") : std::string(1, ch);
        ASSERT_EQ(physDesc->children("Locator").size(), 1u);
        EXPECT_EQ(physDesc->children("Locator")[0]->string("URLString"), encoded);

        const StoredObject* desc = fileMob->child("EssenceDescription");
        ASSERT_TRUE(desc);
        const bool video = !media->videoTracks.empty();
        const bool audio = !media->audioTracks.empty();
        std::vector<const StoredObject*> parts;
        // A file with both picture and sound wraps one descriptor for each in a
        // MultipleDescriptor, which repeats the rate and length of its first part. With one kind
        // the descriptor stands alone.
        if (video && audio) {
            EXPECT_EQ(desc->className, "MultipleDescriptor");
            parts = desc->children("FileDescriptors");
            ASSERT_EQ(parts.size(), 2u);
            EXPECT_EQ(desc->rational("SampleRate"), parts[0]->rational("SampleRate"));
            EXPECT_EQ(desc->i64("Length"), parts[0]->i64("Length"));
        } else {
            parts = {desc};
        }
        // Files whose frame rate is below 23, such as recordings that have none, are counted at
        // the export rate.
        const float fps = media->frameRate < 23 ? c.rate : media->frameRate;
        // A started frame does not count: 45 s at 29.97 is 1348.65 and gives 1348. The small
        // addend keeps a product that falls just short of a whole number from losing a frame.
        const int64_t frames = static_cast<int64_t>(std::trunc(media->fileDuration * fps + 1e-9));
        for (const StoredObject* d : parts) {
            EXPECT_EQ(d->target("ContainerFormat")->auid("Identification"), "4b464141-000d-4d4f-060e-2b34010101ff");
            ASSERT_EQ(d->children("Locator").size(), 1u);
            EXPECT_EQ(d->children("Locator")[0]->string("URLString"), encoded);
            if (d->className == "CDCIDescriptor") {
                EXPECT_EQ(d->i64("Length"), frames);
                EXPECT_EQ(d->rational("SampleRate"), c.editRate);
                EXPECT_EQ(d->u32("StoredWidth"), 1920u);
                // The 1920 × 1080 of the table's cameras, reduced by 120.
                EXPECT_EQ(d->rational("ImageAspectRatio"), (Rational{16, 9}));
            } else {
                EXPECT_EQ(d->className, "PCMDescriptor");
                const int32_t sr = media->audioTracks.front().sampleRate;
                EXPECT_EQ(d->rational("SampleRate"), (Rational{sr, 1}));
                EXPECT_EQ(d->u32("Channels"), static_cast<uint32_t>(media->audioTracks.front().channelCount));
                EXPECT_EQ(d->i64("Length"), media->getDuration().rescale(sr));
            }
        }

        // Timecode: the file's own start, or one hour for an untimed recording.
        const StoredObject* tc1 = slotOf(*physMob, 1);
        // A movie without timecode gets no made-up start, so slot 1 of its physical source must
        // hold something else. The one-hour start below is for files that are no movies.
        if (HasNoTimecode(*media) && media->fileType == MediaFileType::Movie) {
            EXPECT_NE(tc1->child("Segment")->className, "Timecode");
            continue;
        }
        ASSERT_TRUE(tc1);
        EXPECT_EQ(tc1->string("SlotName"), "TC1");
        const StoredObject* seg = tc1->child("Segment");
        ASSERT_EQ(seg->className, "Timecode");
        const auto rate = media->getTimecodeRate(DoubleTimecodeMode::FileTC);
        if (HasNoTimecode(*media)) {
            // One hour in frames of the export's timecode base: 25 × 3600 = 90000.
            EXPECT_EQ(seg->i64("Start"), int64_t{c.timecodeBase} * 3600);
        } else {
            ASSERT_TRUE(rate);
            EXPECT_EQ(tc1->rational("EditRate"), (Rational{rate->num, rate->den}));
            const Time start = *media->getExactTime(DoubleTimecodeMode::FileTC, false);
            // Turns the real start time back into a frame number: 3599.9964 s × 30000/1001 gives
            // 107892 for the drop-frame row.
            EXPECT_EQ(seg->i64("Start"), units(start, rate->num, rate->den));
            EXPECT_EQ(seg->u8("Drop"), rate->isDF ? 1 : 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Aaf, SyncResults, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Whole frames of the media, over the table of sync results the timeline writers share
// and the days of generated cameras, in both AAF kinds.

struct TimelineCase {
    std::string name;
    // Passed on to the export and also part of the name, so both kinds of one sync result remain
    // separate tests.
    int32_t type;
    // May come back empty when the cameras of a generated day could not be made; the test is then
    // skipped and not failed.
    std::function<std::optional<sync_fixtures::DayCase>()> make;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

// For each type this gives 4 kinds × 3 rates × 2 layouts = 24 scenarios, followed by the generated
// days. The names join type, kind, rate and layout, which keeps them unique.
std::vector<TimelineCase> timelineCases()
{
    using xmeml_test::Kind;
    std::vector<TimelineCase> out;
    for (int32_t type : {0, 1}) {
        const std::string kind = type == 0 ? "Ama_" : "Batch_";
        const std::pair<Kind, const char*> kinds[] = {{Kind::AVGroup, "AVGroup"},
                                                      {Kind::VideoOnly, "VideoOnly"},
                                                      {Kind::AudioOnly, "AudioOnly"},
                                                      {Kind::MultiChannelRecorder, "MultiChannelRecorder"}};
        for (const auto& [k, kindName] : kinds)
            for (auto [fps, df, rateName] : {std::tuple{25.0f, false, "25"}, std::tuple{23.976f, false, "23976"},
                                             std::tuple{29.97f, true, "2997DF"}})
                for (bool linear : {false, true})
                    out.push_back({kind + kindName + "_" + rateName + (linear ? "_Linear" : "_Packed"), type,
                                   [k = k, fps = fps, df = df, linear, name = std::string(kindName)] {
                                       // The linear flag shapes the scenario's sync result here.
                                       // The export in the test does not receive it, so the
                                       // composition timecode still starts at zero.
                                       return std::optional<sync_fixtures::DayCase>(sync_fixtures::DayCase{
                                           name, xmeml_test::makeScenario(k, fps, df, linear).info, fps, df});
                                   }});
        // The lambda holds just the day, so the cameras are generated when the test runs and not
        // while the cases are being listed.
        for (sync_fixtures::Day day : sync_fixtures::allDays())
            out.push_back({kind + sync_fixtures::dayName(day), type, [day] { return sync_fixtures::makeDay(day); }});
    }
    return out;
}

class TimelineFrames : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineFrames, EveryClipInWholeFramesOfItsMedia)
{
    const TimelineCase& c = GetParam();
    const auto day = c.make();
    if (!day) GTEST_SKIP() << "ffmpeg could not make the cameras";
    const Export e = exportAndRead(day->info, c.name, day->fps, day->isDF, c.type);
    ASSERT_TRUE(e.file);
    // Problems are reported one by one and do not stop the test, so a single run shows the full
    // list for a timeline.
    for (const std::string& problem : checkTimeline(*e.file, day->info, day->fps)) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Aaf, TimelineFrames, ::testing::ValuesIn(timelineCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------

TEST(AafComposition, FillersBetweenAndAfterClips)
{
    auto cam = makeMovie("/m/A.mov", 25, false, "10:00:00:00", 60);
    SyncInfo info = makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(5, 1)), makeSegment(cam, Time(10, 1), Time(5, 1))}},
                                 {});
    // The second clip ends at 15 s. Stretching the composition to 20 s calls for a closing filler
    // of 5 s, 125 frames at 25 fps.
    info.exactLength = Time(20, 1);
    const Export e = exportAndRead(info, "fillers");
    ASSERT_TRUE(e.file);
    const auto parts = componentsOf(*slotOf(*compositionOf(*e.file), 2));
    ASSERT_EQ(parts.size(), 4u);
    // The gap from 5 s to 10 s has to become a filler as well; each of the four parts lasts 5 s,
    // so the order tells them apart.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"SourceClip", 125}, {"Filler", 125}, {"SourceClip", 125}, {"Filler", 125}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i].cls, expected[i].first);
        EXPECT_EQ(parts[i].length, expected[i].second);
    }
}

TEST(AafComposition, SourceStartsCountInTheUnitsOfTheirSource)
{
    // Pictures start in frames of the file's own rate, sound in samples of its track's
    // rate; an audio lane counts positions in samples of its first file's rate.
    auto cam = makeMovie("/m/Cam.mov", 25, false, "10:00:00:00", 30);
    // Recorded at 23.976 and used in a 25 fps composition, so frames of the file and frames of the
    // composition have different lengths.
    auto film = makeMovie("/m/Film.mov", 23.976f, false, "10:00:00:00", 30, {});
    auto hr = makeWave("/m/HR.wav", 25, false, Time(36000, 1), 30, AudioSpec{1, 96000});
    auto memo = makeAudioFile("/m/Memo.mp3", 30, AudioSpec{1});
    const SyncInfo info = makeSyncInfo(
        {{makeSegment(cam, Time(0, 1), Time(10, 1), 0, Time(2, 1)),
          makeSegment(film, Time(10, 1), Time(10, 1), 0, Time(1001, 1000))}},
        {{makeSegment(cam, Time(0, 1), Time(10, 1), 2, Time(2, 1))},
         {makeSegment(hr, Time(1, 1), Time(10, 1), 1, Time(5, 2)),
          makeSegment(memo, Time(12, 1), Time(5, 1), 1, Time(1, 2))}});
    const Export e = exportAndRead(info, "source_starts");
    ASSERT_TRUE(e.file);
    const StoredObject* comp = compositionOf(*e.file);

    // Maps file name and data kind to the start values found. The camera's two channels start at
    // the same sample and collapse into one entry.
    std::map<std::pair<std::string, std::string>, std::set<int64_t>> starts;
    for (const StoredObject* slot : comp->children("Slots")) {
        const StoredObject* seq = slot->child("Segment");
        if (seq->className != "Sequence") continue;
        for (const StoredObject* clip : seq->children("Components"))
            if (clip->className == "SourceClip")
                starts[{e.file->mob(clip->mobID("SourceID"))->string("Name"), dataKind(*clip)}].insert(
                    clip->i64("StartTime"));
    }
    // Offset times source rate: 2 s × 25 = 50, 1.001 s × 24000/1001 = 24, 2 s × 48000 = 96000, 2.5
    // s × 96000 = 240000 and 0.5 s × 48000 = 24000.
    const std::map<std::pair<std::string, std::string>, std::set<int64_t>> expected = {
        {{"Cam", kPicture}, {50}},     {{"Film", kPicture}, {24}},   {{"Cam", kSound}, {96000}},
        {{"HR", kSound}, {240000}},    {{"Memo", kSound}, {24000}},
    };
    EXPECT_EQ(starts, expected);

    // Slots 2 (pictures), 3 and 4 (the camera's two channels), 5 (the 96 kHz lane).
    const StoredObject* lane = slotOf(*comp, 5);
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->rational("EditRate"), (Rational{96000, 1}));
    const auto parts = componentsOf(*lane);
    // In samples at 96 kHz: a second of filler, the 10 s clip, another second of gap, the memo's 5
    // s and the 3 s left up to 20 s. The memo's length follows the lane's rate, while its start
    // above follows its own 48 kHz.
    const std::vector<std::pair<std::string, int64_t>> laneExpected = {
        {"Filler", 96000}, {"SourceClip", 960000}, {"Filler", 96000}, {"SourceClip", 480000}, {"Filler", 288000}};
    ASSERT_EQ(parts.size(), laneExpected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].cls, laneExpected[i].first) << i;
        EXPECT_EQ(parts[i].length, laneExpected[i].second) << i;
    }
    const auto pictures = componentsOf(*slotOf(*comp, 2));
    ASSERT_EQ(pictures.size(), 2u);
    // Ten seconds in composition frames, although the start of the same clip is counted in 23.976
    // frames.
    EXPECT_EQ(pictures[1].length, 250);
}

TEST(AafComposition, LinearTimeModeStartsTimecodeAtTheSyncStart)
{
    auto cam = makeMovie("/m/A.mov", 25, false, "10:00:00:00", 10);
    // The last argument is the start of the sync result, 36000 s or ten o'clock; 36000 × 25 gives
    // the 900000 expected in linear mode.
    const SyncInfo info = makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(10, 1))}}, {}, Time(36000, 1));
    for (const bool linear : {false, true}) {
        const Export e = exportAndRead(info, linear ? "linear" : "packed", 25, false, 0, linear);
        ASSERT_TRUE(e.file);
        EXPECT_EQ(slotOf(*compositionOf(*e.file), 1)->child("Segment")->i64("Start"), linear ? 900000 : 0);
    }
}

TEST(AafComposition, MutedTimecodeChannelLeavesItsLaneAndMasterSlotOut)
{
    for (const bool autoMute : {true, false}) {
        // The final 2 is the mute mask. Its second bit is set, which marks channel 2 as the
        // timecode channel.
        auto wav = makeWave("/m/S.wav", 25, false, Time(36000, 1), 10, AudioSpec{3, 48000, 24, 0, 2});
        SyncInfo info = makeSyncInfo({}, {{makeSegment(wav, Time(0, 1), Time(10, 1), 1)}});
        // The mask alone does not mute anything: with this setting off, the same file must keep
        // its three channels.
        info.setting.autoMuteAudioTCChannel = autoMute;
        const Export e = exportAndRead(info, autoMute ? "muted" : "unmuted");
        ASSERT_TRUE(e.file);
        const StoredObject* comp = compositionOf(*e.file);
        // Master slots used by the composition, in the order of its lanes. Comparing them with the
        // master's own slots shows that no clip points to a slot that was left out.
        std::vector<uint32_t> referenced;
        for (const StoredObject* slot : comp->children("Slots"))
            for (const StoredObject* clip : slot->child("Segment")->children("Components"))
                if (clip->className == "SourceClip") referenced.push_back(clip->u32("SourceMobSlotID"));
        const StoredObject* master = masterNamed(*e.file, "S");
        std::vector<uint32_t> masterSlots;
        for (const StoredObject* s : master->children("Slots")) masterSlots.push_back(s->u32("SlotID"));
        if (autoMute) {
            EXPECT_EQ(referenced, (std::vector<uint32_t>{1, 3}));
            EXPECT_EQ(masterSlots, (std::vector<uint32_t>{1, 3}));  // A2 left out, A3 keeps its number
        } else {
            EXPECT_EQ(referenced, (std::vector<uint32_t>{1, 2, 3}));
            EXPECT_EQ(masterSlots, (std::vector<uint32_t>{1, 2, 3}));
        }
    }
}

TEST(AafComposition, SourceClipsReferenceExistingSlotsForIrregularTrackLayouts)
{
    // Two video tracks, audio tracks with ids 4 and 7 and channel counts 2 and 4.
    auto cam = makeMovie("/m/Multi.mxf", 25, false, "10:00:00:00", 10,
                         {AudioSpec{2, 48000, 24, 4}, AudioSpec{4, 48000, 24, 7}}, 1920, 1080, {1, 2});
    // The last argument of makeSegment() picks the audio track by its source ID, here 4 and 7. The
    // writer has to turn these into master slots and cannot use them as slot numbers.
    const SyncInfo info = makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(10, 1))}},
                                       {{makeSegment(cam, Time(0, 1), Time(10, 1), 4)},
                                        {makeSegment(cam, Time(0, 1), Time(10, 1), 7)}});
    const Export e = exportAndRead(info, "irregular");
    ASSERT_TRUE(e.file);
    const StoredObject* comp = compositionOf(*e.file);
    const StoredObject* master = masterNamed(*e.file, "Multi");
    ASSERT_TRUE(master);
    std::vector<uint32_t> soundSlots;
    for (const StoredObject* slot : comp->children("Slots")) {
        const StoredObject* seq = slot->child("Segment");
        if (seq->className != "Sequence") continue;
        for (const StoredObject* clip : seq->children("Components")) {
            ASSERT_EQ(clip->className, "SourceClip");
            // Looked up by ID in the master, so a clip built on a wrong track offset shows up as a
            // missing slot or as one of the wrong kind.
            const StoredObject* target = slotOf(*master, clip->u32("SourceMobSlotID"));
            ASSERT_TRUE(target) << "slot " << clip->u32("SourceMobSlotID");
            EXPECT_EQ(dataKind(*target->child("Segment")), dataKind(*clip));
            if (dataKind(*clip) == kSound) soundSlots.push_back(clip->u32("SourceMobSlotID"));
        }
    }
    // Pictures take master slots 1 and 2; the six channels follow in order.
    EXPECT_EQ(soundSlots, (std::vector<uint32_t>{3, 4, 5, 6, 7, 8}));
    // Two pictures and 2 + 4 channels. The second picture track has a master slot although the
    // composition uses no more than one video track.
    EXPECT_EQ(master->children("Slots").size(), 8u);
}

TEST(AafSourceChain, TimecodeSlotsOfAPhysicalSource)
{
    // A camera with file and audio timecode: TC1 and AuxTC1, pictures from slot 3.
    auto cam = makeMovie("/m/TC.mov", 25, false, "10:00:00:00", 10);
    // One second later than the file timecode, so the two slots can be told apart: 36001 × 25 =
    // 900025 against 900000.
    cam->timeCode.audioTC = "10:00:01:00";
    cam->timeCode.audioTcFPS = 25;
    // An audio recorder without timecode and without a frame rate: one hour at the export rate.
    auto mp3 = makeAudioFile("/m/memo.mp3", 10);
    const SyncInfo info = makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(10, 1))}},
                                       {{makeSegment(mp3, Time(0, 1), Time(10, 1), 1)}});
    const Export e = exportAndRead(info, "tc_slots");
    ASSERT_TRUE(e.file);
    const StoredObject* phys = nullptr;
    const StoredObject* memo = nullptr;
    for (const StoredObject* m : e.file->mobs()) {
        if (m->string("Name") == "TC.PHYS") phys = m;
        if (m->string("Name") == "memo.PHYS") memo = m;
    }
    ASSERT_TRUE(phys && memo);
    EXPECT_EQ(slotOf(*phys, 1)->string("SlotName"), "TC1");
    EXPECT_EQ(slotOf(*phys, 1)->u32("PhysicalTrackNumber"), 1u);
    EXPECT_EQ(slotOf(*phys, 1)->child("Segment")->i64("Start"), 900000);
    EXPECT_EQ(slotOf(*phys, 2)->string("SlotName"), "AuxTC1");
    EXPECT_EQ(slotOf(*phys, 2)->u32("PhysicalTrackNumber"), 2u);
    EXPECT_EQ(slotOf(*phys, 2)->child("Segment")->i64("Start"), 900025);
    EXPECT_EQ(slotOf(*phys, 3)->string("SlotName"), "V1");
    // Timecode slots exist on the physical source and not on the master, where numbering therefore
    // starts with the pictures.
    EXPECT_EQ(slotOf(*masterNamed(*e.file, "TC"), 1)->string("SlotName"), "V1");

    const StoredObject* tc = slotOf(*memo, 1)->child("Segment");
    // One hour at the export rate, 3600 × 25, with a length of 10 s × 25 = 250 frames.
    EXPECT_EQ(tc->i64("Start"), 90000);
    EXPECT_EQ(tc->u16("FPS"), 25);
    EXPECT_EQ(tc->i64("Length"), 250);
}

TEST(AafSourceChain, SoundDescriptorBlockAlign)
{
    auto wav = makeWave("/m/W.wav", 25, false, Time(0, 1), 2);
    auto mp3 = makeAudioFile("/m/N.mp3", 2);
    const SyncInfo info = makeSyncInfo({}, {{makeSegment(wav, Time(0, 1), Time(2, 1), 1)},
                                            {makeSegment(mp3, Time(0, 1), Time(2, 1), 1)}});
    const Export e = exportAndRead(info, "block_align");
    ASSERT_TRUE(e.file);
    std::map<std::string, std::pair<uint16_t, uint32_t>> seen;
    for (const StoredObject* m : e.file->mobs()) {
        const StoredObject* d = m->child("EssenceDescription");
        if (d && d->className == "PCMDescriptor") seen[m->string("Name")] = {d->u16("BlockAlign"), d->u32("AverageBPS")};
    }
    // Two channels of 24 bits take 2 × 3 = 6 bytes per sample frame, and 6 × 48000 = 288000 bytes
    // per second. For the mp3 the average must be 0 and not the product of block size and rate.
    EXPECT_EQ(seen["W"], (std::pair<uint16_t, uint32_t>{6, 288000}));
    EXPECT_EQ(seen["N"], (std::pair<uint16_t, uint32_t>{4, 0}));
}

TEST(AafSourceChain, LocatorsArePercentEncodedUtf8)
{
    auto wav = makeWave("/Volumes/Card 1/Ton#3 \xC3\xA9t\xC3\xA9.wav", 25, false, Time(0, 1), 2);
    const SyncInfo info = makeSyncInfo({}, {{makeSegment(wav, Time(0, 1), Time(2, 1), 1)}});
    const Export e = exportAndRead(info, "locators");
    ASSERT_TRUE(e.file);
    // Gathered from all mobs into a set, so the single expected entry also shows that file and
    // physical source carry the same URL.
    std::set<std::string> urls;
    for (const StoredObject* m : e.file->mobs())
        if (const StoredObject* d = m->child("EssenceDescription"))
            for (const StoredObject* l : d->children("Locator")) urls.insert(l->string("URLString"));
    EXPECT_EQ(urls, (std::set<std::string>{"file:///Card%201/Ton%233%20%C3%A9t%C3%A9.wav"}));
    // Escaping applies to the locator alone; the mob name keeps the '#', the space and the
    // accented letters.
    EXPECT_EQ(masterNamed(*e.file, "Ton#3 \xC3\xA9t\xC3\xA9") != nullptr, true);
}

TEST(AafWriterHelpers, UrlsFractionsAndNames)
{
    // A leading "/Volumes" is dropped, but the same word further down the path stays, as the next
    // line shows.
    EXPECT_EQ(AAFWriter::makeFileURL("/Volumes/Card/A.mov"), "file:///Card/A.mov");
    EXPECT_EQ(AAFWriter::makeFileURL("/media/Volumes/A.mov"), "file:///media/Volumes/A.mov");
    // A path that does not start with a slash is passed through after the scheme, with its
    // backslashes and its space unescaped.
    EXPECT_EQ(AAFWriter::makeFileURL("C:\\Media\\A 1.mov"), "file://C:\\Media\\A 1.mov");

    int32_t n = -1, d = -1;
    // Returns the greatest common divisor: 1920 / 120 = 16 and 1080 / 120 = 9.
    EXPECT_EQ(AAFWriter::reduceFraction(1920, 1080, n, d), 120);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(d, 9);
    // Reset first, so that the check on n can show that refused input leaves the outputs
    // untouched. Zero and negative values are refused with 0.
    n = d = -1;
    EXPECT_EQ(AAFWriter::reduceFraction(0, 1080, n, d), 0);
    EXPECT_EQ(AAFWriter::reduceFraction(-4, 3, n, d), 0);
    EXPECT_EQ(n, -1);

    // Sequences of one to four bytes. The last character lies beyond U+FFFF and needs a surrogate
    // pair in UTF-16.
    EXPECT_EQ(AAFWriter::toWideString("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"), u"A\u00E9\u20AC\U0001F3AC");
    // A lead byte with nothing after it becomes the replacement character, and the text before it
    // is kept.
    EXPECT_EQ(AAFWriter::toWideString("x\xC3"), u"x\uFFFD");
    EXPECT_EQ(AAFWriter::resultToMessage(0), "");
    EXPECT_EQ(AAFWriter::resultToMessage(aaf::result::kCannotCreate), "The file cannot be created");
}

TEST(AafWriter, ProductIdentification)
{
    auto wav = makeWave("/m/W.wav", 25, false, Time(0, 1), 2);
    const SyncInfo info = makeSyncInfo({}, {{makeSegment(wav, Time(0, 1), Time(2, 1), 1)}});
    const Export e = exportAndRead(info, "ident");
    ASSERT_TRUE(e.file);
    const auto idents = e.file->header().children("IdentificationList");
    ASSERT_EQ(idents.size(), 1u);
    EXPECT_EQ(idents[0]->string("CompanyName"), "Talvik");
    EXPECT_EQ(idents[0]->string("ProductName"), "Clavory");
    EXPECT_EQ(idents[0]->string("ProductVersionString"), "0.0.1");
    // Optional properties that were not set must be absent, not stored with an empty value.
    EXPECT_FALSE(idents[0]->has("ProductVersion"));
    EXPECT_FALSE(idents[0]->has("Platform"));

    const std::string path = scratchFolder("ident2") + "/named.aaf";
    AAFWriter writer;
    // The arguments after the path are version, product and company, in that order; the checks
    // below tell them apart by distinct values.
    ASSERT_EQ(writer.newFile(path, "2.5", "Other", "Maker"), 0);
    ASSERT_EQ(writer.writeData(info, "named", 25, false, false, 0), 0);
    // The file is complete once close() has succeeded, so reading it back has to wait for that.
    ASSERT_EQ(writer.close(), 0);
    std::string error;
    auto file = AafFile::open(path, &error);
    ASSERT_TRUE(file) << error;
    const auto* ident = file->header().children("IdentificationList")[0];
    EXPECT_EQ(ident->string("CompanyName"), "Maker");
    EXPECT_EQ(ident->string("ProductName"), "Other");
    EXPECT_EQ(ident->string("ProductVersionString"), "2.5");
}

// ---------------------------------------------------------------------------------------------
// Failures: a failed export leaves no file and does not block the next one.

SyncInfo smallSync(float fileRate = 25)
{
    // A single four-second clip, the least a good export needs here. The file rate can be changed
    // to provoke a failure within writeData().
    auto cam = makeMovie("/m/A.mov", fileRate, false, "10:00:00:00", 4);
    return makeSyncInfo({{makeSegment(cam, Time(0, 1), Time(4, 1))}}, {});
}

TEST(AafWriterFailures, RateOutsideTheTableThenAGoodExport)
{
    const std::string folder = scratchFolder("bad_rate");
    AAFWriter writer;
    // Drop-frame counting is refused at 23.976, although the rate itself is valid; the next two
    // calls try an unknown rate and an empty sync result.
    EXPECT_EQ(exportAAF(writer, smallSync(), folder + "/df.aaf", 23.976f, true), -1);
    EXPECT_EQ(exportAAF(writer, smallSync(), folder + "/odd.aaf", 26.5f, false), -1);
    EXPECT_EQ(exportAAF(writer, SyncInfo{}, folder + "/empty.aaf", 25, false), -1);
    EXPECT_TRUE(fs::is_empty(folder)) << "no partial or staging file";
    // Uses the same writer on purpose: after three refusals it must carry no leftover state into
    // this export.
    EXPECT_EQ(exportAAF(writer, smallSync(), folder + "/good.aaf"), 0);
    EXPECT_TRUE(fs::exists(folder + "/good.aaf"));
}

// The counterpart to the refused 23.976 case: the same flag is valid at 29.97, with 30 as the
// timecode base.
TEST(AafWriterFailures, DropFrameAt2997IsAccepted)
{
    const Export e = exportAndRead(smallSync(29.97f), "df_ok", 29.97f, true);
    ASSERT_TRUE(e.file);
    const StoredObject* tc = slotOf(*compositionOf(*e.file), 1);
    EXPECT_EQ(tc->rational("EditRate"), (Rational{30000, 1001}));
    EXPECT_EQ(tc->child("Segment")->u16("FPS"), 30);
    EXPECT_EQ(tc->child("Segment")->u8("Drop"), 1);
}

TEST(AafWriterFailures, UnwritableTargetThenAGoodExport)
{
    const std::string folder = scratchFolder("unwritable");
    AAFWriter writer;
    // Missing parent folders are not created for the caller; the export reports an error instead.
    EXPECT_LT(exportAAF(writer, smallSync(), folder + "/missing/folder/x.aaf"), 0);
    EXPECT_LT(exportAAF(writer, smallSync(), folder), 0);  // a folder is no file
    EXPECT_EQ(exportAAF(writer, smallSync(), folder + "/ok.aaf"), 0);
}

TEST(AafWriterFailures, ErrorInsideWriteDataRemovesThePartialFileAndKeepsAnOldOne)
{
    const std::string folder = scratchFolder("throws");
    const std::string path = folder + "/day.aaf";
    { std::ofstream(path) << "earlier export"; }
    AAFWriter writer;
    // Opening a new export must not truncate the file already at this path, since the old text is
    // expected back after the failure.
    ASSERT_EQ(writer.newFile(path), 0);
    // A file rate of 26 is outside the export rates: the conversion raises.
    EXPECT_THROW(writer.writeData(smallSync(26), "day", 25, false, false, 0), std::exception);
    // After an error within writeData() closing reports failure as well, so a caller that checks
    // just close() still learns of it.
    EXPECT_LT(writer.close(), 0);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "earlier export");
    // One entry remains, the earlier export, so the partial output has been removed from the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // Once the data is good, the same writer replaces the old file at the same path, and the
    // result can be read as AAF.
    EXPECT_EQ(exportAAF(writer, smallSync(), path), 0);
    std::string error;
    EXPECT_TRUE(AafFile::open(path, &error)) << error;
}

TEST(AafWriter, LeavesTheProcessLocaleAloneAndTakesUtf8Names)
{
    // A null second argument asks for the current locale without changing it. The result is copied
    // because a later setlocale call may overwrite the returned buffer.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string global = std::locale().name();
    AAFWriter writer;
    EXPECT_EQ(writer.status(), 0);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
    EXPECT_EQ(std::locale().name(), global);

    // The literal is split after \x9C because the following "be" are hex digits too and would
    // otherwise be read as part of the escape.
    const std::string path = scratchFolder("utf8") + "/Tag 1 \xE2\x80\x93 \xC3\x9C" "bersicht.aaf";
    EXPECT_EQ(exportAAF(writer, smallSync(), path), 0);
    // Going through u8string tells the file system library that the bytes are UTF-8, whatever
    // narrow encoding the platform uses.
    EXPECT_TRUE(fs::exists(fs::path(std::u8string(path.begin(), path.end()))));

    // A long name (80 three-byte characters, 244 bytes) still leaves room for the staging.
    std::string longName;
    for (int i = 0; i < 80; ++i) longName += "\xE6\xB5\x8B";
    const std::string folder = scratchFolder("utf8_long");
    const std::string longPath = folder + "/" + longName + ".aaf";
    EXPECT_EQ(exportAAF(writer, smallSync(), longPath), 0);
    EXPECT_TRUE(fs::exists(fs::path(std::u8string(longPath.begin(), longPath.end()))));
    // Just the finished file may remain; a staging file left beside it would raise the count to
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
