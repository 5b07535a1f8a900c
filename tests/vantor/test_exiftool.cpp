// Camera metadata through exiftool: the JSON rules, and running the program as a
// child process (argument vector, time limit, termination, missing program).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

#include "define/executable_dir.h"
#include "define/exiftool_reader.h"
#include "media_fixtures.h"

using namespace fixtures;
using namespace std::chrono_literals;

namespace {

// Started as a copy of this program from a folder of its own, the program prints
// the exiftool its search finds there and ends before any test runs.
constexpr const char* kPrintSearch = "VANTOR_TEST_PRINT_EXIFTOOL_SEARCH";
// This initializer runs during static initialization, before main. In an ordinary run the variable
// is not set, so it returns false and startup goes on. With it set, findExifTool() is called while
// globals of other translation units may not be built yet, so the search must not depend on them.
[[maybe_unused]] const bool printsTheSearch = [] {
    if (!std::getenv(kPrintSearch)) return false;
    std::printf("exiftool search: %s\n", findExifTool().c_str());
    // std::_Exit does not flush stdio buffers, and stdout is fully buffered when it is a pipe, so
    // without this flush the parent could read nothing.
    std::fflush(stdout);
    std::_Exit(0);
}();

// Every child's mark: a fake exiftool writes its process number into <dir>/<last argument>.pid
// as it starts, so a test waits until each child runs before it ends them.
std::string markingBody(const std::string& dir, const std::string& rest)
{
    // The empty shell loop leaves the last argument in $last, and $$ is the number of the shell
    // itself. The number goes into a .part file that is then renamed, so a reader finds either no
    // .pid file or a complete number. For clip0.mov the mark is clip0.mov.pid. The folder stands
    // in single quotes, so its path must not contain one.
    return "for last; do :; done\necho $$ > '" + dir + "'/\"$last.part\" && mv '" + dir + "'/\"$last.part\" '" + dir +
           "'/\"$last.pid\"\n" + rest;
}

// clip0.mov, clip1.mov, ...: one clip for each import.
std::vector<std::string> clipNames(size_t count)
{
    // The names must differ, since each one names the mark file of its child.
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back("clip" + std::to_string(i) + ".mov");
    return names;
}

// The process number each child wrote, waited for up to 60 s; 0 for one that never marked.
std::vector<pid_t> waitForMarks(const std::string& dir, const std::vector<std::string>& names)
{
    std::vector<pid_t> pids(names.size(), 0);
    // One deadline serves all names, so the whole wait is bounded by about 60 s, not 60 s for
    // each. Once it has passed, the names not yet reached are not read at all and keep 0.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (size_t i = 0; i < names.size(); ++i) {
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = readFile(dir + "/" + names[i] + ".pid");
            // Empty text counts as no mark yet, and the loop tries again after 10 ms.
            if (!text.empty()) {
                pids[i] = static_cast<pid_t>(std::atoi(text.c_str()));
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    return pids;
}

// A child that runs still: neither gone nor ended and waiting to be collected.
bool stillRunning(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The stat line reads like "4711 (sh) S 1 ...". The program name may itself contain spaces and
    // brackets, so the last ')' is the one to look for. Here it is at index 8 and the state letter
    // two further on, at 10.
    const size_t close = stat.rfind(')');
    // With no text there is no ')', and a process that is gone gives false. Z is an ended process
    // its parent has not collected yet, X a dead one.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// The metadata fields of a MediaFileInfo that these tests compare. The defaulted == covers each
// member, so a single EXPECT_EQ also catches a field that changed when it should not have.
struct Camera {
    std::string manufacturer, modelName, serialNumber, file, fileCreationDate, rawFileCreationDate;
    std::string originalCreationDate, rawOriginalCreationDate, xmlMateData;
    bool hasOriginalCreationDate = false;
    bool operator==(const Camera&) const = default;
};

Camera cameraOf(const MediaFileInfo& info)
{
    // The values are matched to the members by position, and nearly all are strings: swapping two
    // would still compile and compare the wrong fields, so keep this in the order of Camera.
    return {info.manufacturer,         info.modelName,   info.serialNumber,
            info.file,                 info.fileCreationDate, info.rawFileCreationDate,
            info.originalCreationDate, info.rawOriginalCreationDate, info.xmlMateData,
            info.hasOriginalCreationDate};
}

// GoogleTest finds this by argument-dependent lookup and uses it to show both values when a
// comparison fails.
void PrintTo(const Camera& c, std::ostream* os)
{
    *os << "{" << c.manufacturer << "|" << c.modelName << "|" << c.serialNumber << "|" << c.file << "|"
        << c.fileCreationDate << "|" << c.rawFileCreationDate << "|" << c.originalCreationDate << "|"
        << c.rawOriginalCreationDate << "|" << c.xmlMateData << "|" << c.hasOriginalCreationDate << "}";
}

// Fields filled in before the JSON is applied, so the table can show that file and its creation
// date are not overwritten.
MediaFileInfo fileSystemFacts()
{
    MediaFileInfo info;
    info.file = "clip.mov";
    info.fileCreationDate = "2023-05-01 08:00:00";
    info.rawFileCreationDate = "2023-05-01 08:00:00Z";
    return info;
}

struct JsonCase {
    const char* name;
    std::string json;
    Camera expected;  // starting from fileSystemFacts() and the preset manufacturer "Sony"
    // Text the log must contain besides the parse message; null means that no parse message may
    // appear.
    const char* logged = nullptr;
};

TEST(ExifToolJson, KeysFollowTheirRules)
{
    Camera base = cameraOf(fileSystemFacts());
    base.manufacturer = "Sony";
    // Each call changes its own copy of base, so no case sees the changes of another and each row
    // states only what differs.
    auto with = [&](auto change) {
        Camera c = base;
        change(c);
        return c;
    };
    // A reading that ends early keeps what it had already taken: in the boolean case the model
    // name FX6 stays, while the serial number and the original date remain unset. Input that is no
    // JSON array, or whose items are not objects, leaves the fields as they were.
    const JsonCase cases[] = {
        {"empty array", "[]", base},
        {"keys not read", R"([{"FileSize": "1 MB", "Duration": "2.00 s", "Make": "Canon"}])", base},
        {"number always replaces", R"([{"DeviceManufacturer": 5}])", with([](Camera& c) { c.manufacturer = "5"; })},
        {"text fills only an empty field", R"([{"DeviceManufacturer": "Canon", "DeviceModelName": "C300"}])",
         with([](Camera& c) { c.modelName = "C300"; })},
        {"empty text and null change nothing", R"([{"DeviceModelName": "", "SerialNumber": null}])", base},
        {"fractions are cut", R"([{"DeviceModelName": 12.9, "SerialNumber": -3.7}])", with([](Camera& c) {
             // Cutting goes towards zero, so -3.7 gives -3 and not -4.
             c.modelName = "12";
             c.serialNumber = "-3";
         })},
        {"serial falls back to DeviceSerialNo", R"([{"DeviceSerialNo": "A123"}])",
         with([](Camera& c) { c.serialNumber = "A123"; })},
        {"SerialNumber before DeviceSerialNo", R"([{"DeviceSerialNo": "A123", "SerialNumber": "B9"}])",
         with([](Camera& c) { c.serialNumber = "B9"; })},
        {"original date with zone",
         R"([{"DateTimeOriginal": "2023:01:02 03:04:05", "OffsetTimeOriginal": "+08:00", "ModifyDate": "2020:01:01 00:00:00"}])",
         with([](Camera& c) {
             // The offset is only appended to the raw text. The formatted date keeps the clock
             // time 03:04:05 without converting it, and ModifyDate is ignored because an original
             // date exists.
             c.hasOriginalCreationDate = true;
             c.rawOriginalCreationDate = "2023:01:02 03:04:05+08:00";
             c.originalCreationDate = "2023-01-02 03:04:05";
         })},
        {"modify date when no original", R"([{"ModifyDate": "2023:05:01 10:20:30"}])", with([](Camera& c) {
             c.hasOriginalCreationDate = true;
             c.rawOriginalCreationDate = "2023:05:01 10:20:30";
             c.originalCreationDate = "2023-05-01 10:20:30";
         })},
        {"zero date", R"([{"ModifyDate": "0000:00:00 00:00:00"}])", with([](Camera& c) {
             // The raw text and the flag are still set for a date of zeros, but
             // originalCreationDate stays empty, so the flag alone does not promise a formatted
             // date.
             c.hasOriginalCreationDate = true;
             c.rawOriginalCreationDate = "0000:00:00 00:00:00";
         })},
        {"file date kept when known", R"([{"FileModifyDate": "2024:01:01 00:00:00+01:00"}])", base},
        {"panasonic xml", R"([{"PanasonicSemi-ProMetadataXml": "<ClipMain/>"}])",
         with([](Camera& c) { c.xmlMateData = "<ClipMain/>"; })},
        {"boolean ends the reading",
         R"([{"DeviceModelName": "FX6", "SerialNumber": true, "FileName": "x", "ModifyDate": "2023:05:01 10:20:30"}])",
         with([](Camera& c) { c.modelName = "FX6"; }), "ERROR: [json.exception.type_error"},
        {"number out of range ends the reading", R"([{"DeviceModelName": 1e300, "FileName": 7}])", base,
         "ERROR: number out of range"},
        {"not json", "Error: File not found - clip.mov\n", base, ", pos: 1"},
        {"not an array", R"({"DeviceModelName": 7})", base, "not an array"},
        {"array of non-objects", R"([1, "two", null, [3]])", base},
        {"invalid utf-8", "[{\"DeviceModelName\": \"\xff\xfe\"}]", base, "pos:"},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message logged by an earlier one cannot satisfy
        // or spoil the checks.
        LogCapture log;
        MediaFileInfo info = fileSystemFacts();
        info.manufacturer = "Sony";
        applyExifToolJson("clip.mov", c.json, info);
        EXPECT_EQ(cameraOf(info), c.expected);
        if (c.logged) {
            EXPECT_TRUE(log.contains("JSON parse clip.mov result: ")) << log.text();
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("JSON parse")) << log.text();
        }
    }

    // The counterpart of "file date kept when known": with no date set beforehand, FileModifyDate
    // fills both fields. The zone stays in the raw text, and the clock time is not shifted.
    MediaFileInfo empty;
    applyExifToolJson("x", R"([{"FileModifyDate": "2024:01:01 10:00:00+01:00"}])", empty);
    EXPECT_EQ(empty.fileCreationDate, "2024-01-01 10:00:00");
    EXPECT_EQ(empty.rawFileCreationDate, "2024:01:01 10:00:00+01:00");
}

// Fake exiftool programs for the process handling; the real one is used further down.
class ExifToolProcess : public ::testing::Test {
protected:
    // The program and the time limit are set through free functions and outlive the fixture
    // object. Without this reset, the 300 ms of the time limit test would also apply to tests that
    // run after it.
    void TearDown() override
    {
        setExifToolProgram("");
        setExifToolTimeout(60s);
    }

    // Writes body as a shell script into the test's own folder and returns its path, ready for
    // setExifToolProgram. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    std::string fake(const std::string& name, const std::string& body)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeExecutable(path, "#!/bin/sh\n" + body + "\n"));
        return path;
    }

    // GoogleTest builds a new fixture for each test, so scripts and mark files of different tests
    // do not meet.
    TempDir dir;
};

TEST_F(ExifToolProcess, PassesThePathAfterTheEndOfOptions)
{
    const std::string args = dir.file("args.txt");
    // The script records each argument on a line of its own, then prints valid JSON to stdout and
    // a warning to stderr.
    setExifToolProgram(fake("exiftool", "printf '%s\\n' \"$@\" > '" + args + "'\necho '[{\"DeviceModelName\": \"A7\"}]'\n"
                                        "echo 'a warning' >&2"));
    MediaFileInfo info;
    EXPECT_TRUE(getFileInfoByExifTool("-dash start.mov", info));
    EXPECT_EQ(info.modelName, "A7");  // stderr stays out of the JSON
    const std::string recorded = readFile(args);
    EXPECT_NE(recorded.find("-json\n"), std::string::npos) << recorded;
    // One match proves two things: "--" stands directly before the path, and the path with its
    // space arrived as a single argument, since a split one would be on two lines.
    EXPECT_NE(recorded.find("--\n-dash start.mov\n"), std::string::npos) << recorded;
}

TEST_F(ExifToolProcess, OutputDecidesTheResult)
{
    struct Case {
        const char* name;
        const char* body;
        bool result;
        const char* logged;
    };
    // The result tells whether usable output arrived, not whether it could be parsed: garbage
    // gives true along with a logged parse error, while a clean exit with nothing printed gives
    // false. The last case prints 70,000,000 bytes to go over the output limit.
    const Case cases[] = {
        {"nothing printed", "exit 0", false, nullptr},
        {"only errors printed", "echo 'Error: no file' >&2; exit 1", false, "EXIFTOOL_STDERR"},
        {"garbage printed", "printf '\\001\\002garbage'", true, "JSON parse"},
        {"output too large", "head -c 70000000 /dev/zero", false, "EXIFTOOL_OUTPUT_TOO_LARGE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Each case gets a script of its own, exiftool-0, exiftool-1 and so on, so none is
        // rewritten after it has run.
        setExifToolProgram(fake("exiftool-" + std::to_string(n++), c.body));
        MediaFileInfo info;
        EXPECT_EQ(getFileInfoByExifTool("clip.mov", info), c.result);
        EXPECT_EQ(info.modelName, "");
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
}

TEST_F(ExifToolProcess, AHangingExiftoolIsKilledAtTheTimeLimit)
{
    LogCapture log;
    // The script prints the start of an array before it hangs, so some output is already there
    // when the time runs out. The call must still return false.
    setExifToolProgram(fake("exiftool", std::string("echo '[{'; ") + kHangUntilTheTestEnds));
    setExifToolTimeout(300ms);
    MediaFileInfo info;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(getFileInfoByExifTool("clip.mov", info));
    // The bound is far above the 300 ms limit to allow for a slow machine, yet far below the
    // default of 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(log.contains("EXIFTOOL_TIMEOUT path=clip.mov timeout_ms=300")) << log.text();
}

TEST_F(ExifToolProcess, TerminateEndsRunningExiftools)
{
    LogCapture log;
    setExifToolProgram(fake("exiftool", markingBody(dir.path(), kHangUntilTheTestEnds)));
    std::vector<std::thread> imports;
    // -1 marks a call that has not returned, apart from 0 for false and 1 for true. The elements
    // are int because threads may write neighbouring ints at once, whereas vector<bool> packs its
    // elements into shared bits.
    std::vector<int> results(3, -1);
    const std::vector<std::string> clips = clipNames(results.size());
    for (size_t i = 0; i < results.size(); ++i)
        imports.emplace_back([&, i] {
            MediaFileInfo info;
            results[i] = getFileInfoByExifTool(clips[i], info);
        });
    // Terminating only after the marks are seen ensures that there are running children to end.
    // This must stay an EXPECT: an ASSERT would return here and destroy threads that are not
    // joined, which ends the whole program.
    for (pid_t pid : waitForMarks(dir.path(), clips)) EXPECT_NE(pid, 0) << "an exiftool never started";
    const auto start = std::chrono::steady_clock::now();
    terminateExifToolProcesses();
    // The joins come before the results are read, so plain ints need no further synchronisation.
    for (auto& t : imports) t.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    for (int r : results) EXPECT_EQ(r, 0);
    EXPECT_TRUE(log.contains("EXIFTOOL_TERMINATED")) << log.text();
}

// One library's end leaves the exiftool children of another running.
TEST_F(ExifToolProcess, AnOwnersTerminateEndsOnlyItsOwnChildren)
{
    setExifToolProgram(fake("exiftool", markingBody(dir.path(), kHangUntilTheTestEnds)));
    const char mine = 0;  // two owners: their addresses are their names
    const char theirs = 0;
    std::vector<std::thread> imports;
    // Atomic, unlike in the test above, because results[2] is read below while its thread is still
    // running.
    std::vector<std::atomic<int>> results(3);
    for (auto& r : results) r = -1;
    const std::vector<std::string> clips = clipNames(results.size());
    for (size_t i = 0; i < results.size(); ++i)
        imports.emplace_back([&, i] {
            // The owner is set inside the import's own thread and lasts for the call. Clips 0 and
            // 1 belong to mine, clip 2 to theirs.
            const ExifToolOwnerScope owner(i < 2 ? &mine : &theirs);
            MediaFileInfo info;
            results[i] = getFileInfoByExifTool(clips[i], info);
        });
    const std::vector<pid_t> pids = waitForMarks(dir.path(), clips);
    for (pid_t pid : pids) EXPECT_NE(pid, 0) << "an exiftool never started";
    const auto start = std::chrono::steady_clock::now();
    terminateExifToolProcesses(&mine);
    // Only the first two imports are joined here; the third still waits on its hanging child, and
    // joining it now would block.
    imports[0].join();
    imports[1].join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    // The terminate signals its children before it returns: the other owner's child
    // still runs a while later, and its import still waits on it.
    std::this_thread::sleep_for(300ms);
    // A child that was killed but not yet collected counts as ended in stillRunning, so it would
    // fail this check too.
    EXPECT_TRUE(pids[2] != 0 && stillRunning(pids[2])) << "the other owner's exiftool was ended";
    EXPECT_EQ(results[2], -1) << "the other owner's import ended";
    // Ends the remaining child so that the last thread can be joined.
    terminateExifToolProcesses(&theirs);
    imports[2].join();
    EXPECT_EQ(results[2], 0);
}

TEST_F(ExifToolProcess, ParallelRunsKeepTheirOwnOutput)
{
    // The script answers with its last argument as the model name. The pause of 0.1 s makes the
    // eight runs overlap, so output that reached the wrong call would show up as another clip's
    // name.
    setExifToolProgram(fake("exiftool", "for last; do :; done\nsleep 0.1\nprintf '[{\"DeviceModelName\": \"%s\"}]' \"$last\""));
    std::vector<std::thread> imports;
    std::vector<std::string> models(8);
    for (size_t i = 0; i < models.size(); ++i)
        imports.emplace_back([&, i] {
            MediaFileInfo info;
            getFileInfoByExifTool("clip" + std::to_string(i), info);
            // The vector has its full size before the threads start and each writes only its own
            // element, so no lock is needed.
            models[i] = info.modelName;
        });
    for (auto& t : imports) t.join();
    for (size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i], "clip" + std::to_string(i));
}

TEST_F(ExifToolProcess, MissingProgramIsAWarningAndNoMetadata)
{
    {
        // The block ends this capture before the second one below begins.
        LogCapture log;
        setExifToolProgram(dir.file("not-there"));
        MediaFileInfo info;
        EXPECT_FALSE(getFileInfoByExifTool("clip.mov", info));
        EXPECT_TRUE(log.contains("Failed to create process. msg: ")) << log.text();
    }

    // The search never takes a program from the working directory, not even through a
    // relative PATH entry.
    setExifToolProgram("");
    // This puts an exiftool into the folder that becomes the working directory. The PATH set below
    // offers it through "." and through empty entries, which by convention also mean the working
    // directory.
    fake("exiftool", "echo '[]'");
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ::setenv("PATH", ".:bin::", 1);
    LogCapture log;
    MediaFileInfo info;
    // The results are stored first and checked only after PATH and the working directory, which
    // belong to the whole process, are restored.
    const std::string found = findExifTool();
    const bool ran = getFileInfoByExifTool("clip.mov", info);
    ::setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::current_path(oldDir);
    EXPECT_EQ(found, "");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("EXIFTOOL_NOT_FOUND path=clip.mov")) << log.text();
}

// The folder beside the test programs is shared by every test program of the build, so
// the program is started again from a folder of its own, with an exiftool beside it.
TEST(ExifToolSearch, ProgramBesideTheExecutableComesFirst)
{
    TempDir dir;
    namespace fs = std::filesystem;
    // <dir>/bin/program, with the build's libraries where the program looks for them.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = fs::path(dir.path()) / "bin" / "program";
    fs::create_directories(copy.parent_path());
    // The link gives the copy the same layout as the build, with lib next to the folder that holds
    // the program.
    fs::create_directory_symlink(self.parent_path().parent_path() / "lib", fs::path(dir.path()) / "lib");
    std::error_code linked;
    // A hard link saves copying the program but fails across file systems, for example. The
    // error_code overload reports that without throwing, and a real copy is made instead. A
    // symbolic link would not do, since /proc/self/exe names the target it resolves to.
    fs::create_hard_link(self, copy, linked);
    if (linked) {
        ASSERT_TRUE(fs::copy_file(self, copy)) << "copy of " << self;
    }
    // An exiftool in PATH is passed over for the one beside the program.
    const fs::path onPath = fs::path(dir.path()) / "path";
    // The program looked for is <dir>/bin/exiftool/exiftool, in a subfolder beside the copy.
    const fs::path beside = copy.parent_path() / "exiftool" / "exiftool";
    fs::create_directories(onPath);
    fs::create_directories(beside.parent_path());
    ASSERT_TRUE(writeExecutable((onPath / "exiftool").string(), "#!/bin/sh\necho '[]'\n"));
    ASSERT_TRUE(writeExecutable(beside.string(), "#!/bin/sh\necho '[]'\n"));

    // What the copy's search finds, with the folder of the other exiftool first in PATH.
    const auto searchOfTheCopy = [&] {
        const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (onPath.string() + ":" + oldPath).c_str(), 1);
        ::setenv(kPrintSearch, "1", 1);
        std::string output;
        // The copy inherits this environment, so its initializer at the top of the file prints the
        // search result and exits with 0. Both variables are put back afterwards for the tests
        // that follow.
        const int status = runProcess({copy.string()}, &output);
        ::unsetenv(kPrintSearch);
        ::setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(status, 0) << output;
        return output;
    };
    std::string output = searchOfTheCopy();
    // The line break after the path is part of the match, so a longer path beginning the same way
    // does not pass.
    EXPECT_NE(output.find("exiftool search: " + beside.string() + "\n"), std::string::npos) << output;

    // Without it, PATH is searched.
    fs::remove(beside);
    // Only the file was removed. Its folder named exiftool is still beside the program and must
    // not be taken for the program itself.
    output = searchOfTheCopy();
    EXPECT_NE(output.find("exiftool search: " + (onPath / "exiftool").string() + "\n"), std::string::npos) << output;
}

TEST(ExifToolReal, ReadsTheDatesOfAMovie)
{
    if (!haveProgram("exiftool") || !haveProgram("ffmpeg")) GTEST_SKIP() << "exiftool or ffmpeg not installed";
    TempDir dir;
    // The "file:" prefix makes ffmpeg treat the rest as a file name, even if it contains a colon.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=d=0.2", "-metadata", "creation_time=2023-01-02T03:04:05Z",
                           "file:" + dir.file("-take 1.mov")}));
    // A relative path beginning with "-" stays a file name for exiftool.
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    MediaFileInfo info;
    const bool ran = getFileInfoByExifTool("-take 1.mov", info);
    // Restored before the ASSERT, which would otherwise leave the test with the working directory
    // inside a folder about to be removed.
    std::filesystem::current_path(oldDir);
    ASSERT_TRUE(ran);
    EXPECT_EQ(info.file, "-take 1.mov");
    EXPECT_TRUE(info.hasOriginalCreationDate);
    EXPECT_EQ(info.rawOriginalCreationDate, "2023:01:02 03:04:05");
    EXPECT_EQ(info.originalCreationDate, "2023-01-02 03:04:05");
    // The file's own date depends on when the test runs, so only its presence can be checked.
    EXPECT_FALSE(info.fileCreationDate.empty());
}

}  // namespace
