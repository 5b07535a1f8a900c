// The settings files as the configuration manager reads and writes them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common_test_support.h"
#include "common/app_log.h"
#include "common/managers/configuration_manager.h"

using namespace clavory;
using common_tests::LogCapture;

namespace {

// Runs ConfigurationManager against real files in a temporary folder and checks what it holds,
// what it logs and what bytes it leaves on disk. The manager loads both files in its constructor,
// so a test of loading first puts the file in place, then starts a LogCapture, then builds the
// manager. Tests of saving start the capture after construction, which keeps the load's lines out
// of the count. The settings folder and the log file belong to the whole process, so the tests
// that touch them depend on order: the default paths are checked before anything sets a folder or
// creates an application object.
constexpr const char* default_sync_file =
    R"({"audioTimeCodeEnabled": true, "shiftEnabled": true, "autoSetSyncGroupsEnabled": true, )"
    R"("linearTimelineModeEnabled": false, "exportNameRule": 0, "addSuffixEnabled": false, )"
    R"("exportMetadataRule": 0, "prefix": "Trk", "muteAudioTimeCodeEnabled": true, "mxfImportAudioType": 0})";

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// whether a file is there ask QFileInfo or QDir instead.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// ASSERT_TRUE returns from this function only, which must therefore be void; the calling test goes
// on with a recorded failure. Opening with WriteOnly drops earlier contents, and the file is
// closed on return, so a manager built next reads all the bytes.
void write_all(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Searching backwards from position 0 can match only at the very start, so the rest of a long line
// is not scanned.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Each test gets a folder of its own, empty at the start and deleted with the fixture. A settings
// file that is missing is not logged, so a test that writes only one of the two files can count
// the log lines as that file's alone.
class SettingsFiles : public ::testing::Test {
protected:
    QString sync_path() const { return folder.filePath("sync_settings.json"); }
    QString app_path() const { return folder.filePath("app_settings.json"); }

    QTemporaryDir folder;
};

}  // namespace

// Runs first in its own process: the default paths were taken before any Qt
// application object existed, so they lie in the data folder itself.
TEST(SettingsPaths, DefaultFilesLieInTheDataFolderItself)
{
    // Qt adds the application's name to this location once an application object supplies one, and
    // the expected paths below would then name another folder.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const QString data_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(sync_settings_path(), QDir(data_folder).filePath("sync_settings.json"));
    EXPECT_EQ(app_settings_path(), QDir(data_folder).filePath("app_settings.json"));

    // The new folder takes effect on the next call, for the whole process, and is not put back. A
    // later test that uses the default folder has to set one itself, as the instance test at the
    // end does through test_settings_folder().
    use_settings_folder("/somewhere/else");
    EXPECT_EQ(sync_settings_path(), "/somewhere/else/sync_settings.json");
}

TEST_F(SettingsFiles, FirstRunKeepsDefaultsLogsNothingAndWritesNothing)
{
    // The capture has to exist before the manager, because the constructor is what reads the files
    // and would log.
    LogCapture log;
    ConfigurationManager manager(sync_path(), app_path());
    EXPECT_EQ(manager.sync_settings, SyncSettings());
    EXPECT_EQ(manager.app_settings, AppSettings());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SettingsFiles, BadSyncFilesAreLoggedKeepDefaultsAndStayUntouched)
{
    struct Row {
        const char* name;
        QByteArray content;
        const char* info_line;     // nullptr: the text did not parse
        const char* error_naming;  // part of the error line's text
        // Members are taken over one by one until the first that fails. In "missing name rule" the
        // fifth member is absent, so the four before it keep the file's values, while the later
        // "addSuffixEnabled": true is never reached and stays false.
        int members_from_file;     // leading members of the file order taken from it
    };
    // The two rows with members give each one a value other than its default, so a member taken
    // from the file can be told from one left alone. The deeply nested row is valid JSON: it has
    // to get through the parser and be refused only for being an array, without 200000 levels
    // exhausting the stack.
    const Row rows[] = {
        {"empty file", "", nullptr, "parse error", 0},
        {"not JSON", "{\"audioTimeCodeEnabled\": fals", nullptr, "parse error", 0},
        {"JSON array", "[1, 2]", "info init sync settings, [1, 2]", "array", 0},
        {"missing name rule",
         R"({"audioTimeCodeEnabled": false, "shiftEnabled": false, "autoSetSyncGroupsEnabled": false,
             "linearTimelineModeEnabled": true, "addSuffixEnabled": true, "exportMetadataRule": 1,
             "prefix": "X", "muteAudioTimeCodeEnabled": false})",
         "info init sync settings, {\"audioTimeCodeEnabled\": false, ", "exportNameRule", 4},
        {"rule out of range",
         R"({"audioTimeCodeEnabled": false, "shiftEnabled": false, "autoSetSyncGroupsEnabled": false,
             "linearTimelineModeEnabled": true, "exportNameRule": 7})",
         "info init sync settings, ", "7 is not a valid ExportNameRule", 4},
        {"invalid UTF-8", "{\"prefix\": \"\xff\xfe\"}", nullptr, "UTF-8", 0},
        {"deeply nested array", QByteArray(200000, '[') + QByteArray(200000, ']'), "info init sync settings, [[[[",
         "array", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write_all(sync_path(), row.content);
        LogCapture log;
        ConfigurationManager manager(sync_path(), app_path());

        const auto lines = log.lines();
        // The info line with the file's text is written after parsing and before the members are
        // read. Text that does not parse therefore leaves the error line alone, and a later
        // failure leaves both.
        const std::size_t expected_lines = row.info_line ? 2 : 1;
        ASSERT_EQ(lines.size(), expected_lines);
        if (row.info_line) {
            EXPECT_TRUE(starts_with(lines[0], row.info_line)) << lines[0];
        }
        EXPECT_TRUE(starts_with(lines.back(), "error load sync settings exception, ")) << lines.back();
        EXPECT_NE(lines.back().find(row.error_naming), std::string::npos) << lines.back();

        const SyncSettings defaults;
        const SyncSettings& loaded = manager.sync_settings;
        // The first three members default to true and the file says false, so each flips once the
        // count reaches its place. With 4 all of them are false; with 0 all stay true.
        EXPECT_EQ(loaded.audio_time_code_enabled(), row.members_from_file >= 1 ? false : true);
        EXPECT_EQ(loaded.shift_enabled(), row.members_from_file >= 2 ? false : true);
        EXPECT_EQ(loaded.auto_set_groups_enabled(), row.members_from_file >= 3 ? false : true);
        // This member defaults to false and the file says true, so the comparison itself is the
        // expected value. The members after it are expected at their defaults in every row,
        // because no row gets past the fourth.
        EXPECT_EQ(loaded.linear_timeline_mode_enabled(), row.members_from_file >= 4);
        EXPECT_EQ(loaded.name_rule(), defaults.name_rule());
        EXPECT_EQ(loaded.add_suffix_enabled(), defaults.add_suffix_enabled());
        EXPECT_EQ(loaded.metadata_rule(), defaults.metadata_rule());
        EXPECT_EQ(loaded.prefix(), defaults.prefix());
        EXPECT_EQ(loaded.mute_audio_timecode_enabled(), defaults.mute_audio_timecode_enabled());

        EXPECT_EQ(read_all(sync_path()), row.content);  // the user's file is left as it was
        EXPECT_FALSE(QFileInfo::exists(app_path()));
    }
}

TEST_F(SettingsFiles, UnreadableSyncFileIsLogged)
{
    // Unlike a missing file, which is passed over silently, something that exists but cannot be
    // read has to be reported. No text was obtained, so there is no info line before the error.
    ASSERT_TRUE(QDir(folder.path()).mkdir("sync_settings.json"));  // a folder where the file should be
    LogCapture log;
    ConfigurationManager manager(sync_path(), app_path());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(starts_with(lines[0], "error load sync settings exception, ")) << lines[0];
    EXPECT_EQ(manager.sync_settings, SyncSettings());
}

TEST_F(SettingsFiles, OnlySmallRegularFilesAreReadAndTheLogFileTellsWhyOthersAreNot)
{
    app_log::close_log_file();  // records kept for the file wait for the one opened below
    struct Row {
        const char* name;
        // Creates the unsuitable object at the given path and tells whether that worked. It runs
        // once for each of the two settings files.
        std::function<bool(const QString&)> make;
        const char* reason;
    };
    const Row rows[] = {
        // Opening a FIFO for reading waits for a writer: the start would hang.
        {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "not a regular file"},
        // Reading a device like this one never ends.
        {"link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); },
         "not a regular file"},
        {"more than 1 MiB",
         [](const QString& path) {
             QFile file(path);
             // The text is valid JSON of 1048576 + 29 = 1048605 bytes, so its size is the only
             // ground for refusing it. If it were read after all, the language 2 would show up in
             // the app settings.
             return file.open(QIODevice::WriteOnly) &&
                    file.write("{\"language\": 2, \"prefix\": \"" + QByteArray(1 << 20, 'x') + "\"}") > (1 << 20);
         },
         "bytes, more than the 1048576 a settings file may have"},
    };
    std::vector<QString> refused;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir place;
        const QString sync = place.filePath("sync_settings.json");
        const QString app = place.filePath("app_settings.json");
        ASSERT_TRUE(row.make(sync) && row.make(app));

        // Should the manager open the FIFO after all, a writer that comes and goes
        // ends its wait, so this test fails instead of hanging.
        std::atomic<bool> constructed{false};
        // Gives the constructor up to 50 × 100 ms = 5 s before stepping in, and stops early once
        // it is done. Both paths are opened in turn because the manager could get stuck on either
        // FIFO.
        std::thread unblock([&] {
            for (int i = 0; i < 50 && !constructed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!constructed && std::string(row.name) == "FIFO") {
                for (const QString& path : {sync, app}) {
                    // Without O_NONBLOCK this open would itself wait for a reader. With it, the
                    // call fails at once when nobody is reading, and the loop tries again.
                    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        LogCapture log;
        const ConfigurationManager manager(sync, app);
        // Must be set before the join: in the FIFO row the thread loops until it sees this flag.
        constructed = true;
        unblock.join();

        EXPECT_EQ(manager.sync_settings, SyncSettings());
        EXPECT_EQ(manager.app_settings, AppSettings());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        // The sync file is read before the app file, so the first line belongs to it.
        for (const auto& [line, name, path] :
             {std::tuple{lines[0], "sync", sync}, std::tuple{lines[1], "app", app}}) {
            const std::string expected = std::string("error load ") + name + " settings exception, " +
                                         path.toStdString() + ": ";
            EXPECT_TRUE(starts_with(line, expected)) << line;
            EXPECT_NE(line.find(row.reason), std::string::npos) << line;
            EXPECT_NE(line.find("not read, the defaults stay"), std::string::npos) << line;
            // Only the path text is kept. The files go with `place` at the end of each row, but
            // their names are looked up in the log file later.
            refused.push_back(path);
        }
    }

    // The files are read before the log file opens; the reasons reach it all the same.
    QTemporaryDir logs;
    app_log::open_log_file(logs.path());
    // The records have to be on disk before the file is read back through a separate handle.
    app_log::flush_log_file();
    const QByteArray written = read_all(QDir(logs.path()).filePath(app_log::log_file_name(QDate::currentDate())));
    app_log::close_log_file();
    for (const QString& path : refused)
        EXPECT_TRUE(written.contains(" ERROR load ") && written.contains(QFile::encodeName(path) + ": "))
            << path.toStdString() << "\n" << written.toStdString();
}

TEST_F(SettingsFiles, AppSettingsArrayIsLoggedAndLanguageStaysAuto)
{
    write_all(app_path(), "[2]");
    LogCapture log;
    ConfigurationManager manager(sync_path(), app_path());
    const auto lines = log.lines();
    // Both lines come from the app file, since the sync file is missing and adds none. The array
    // parses, so its text is logged before it is refused.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info init app settings, [2]");
    EXPECT_TRUE(starts_with(lines[1], "error load app settings exception, ")) << lines[1];
    EXPECT_EQ(manager.app_settings.language(), 0);
}

TEST_F(SettingsFiles, SavedDefaultFileHasExactBytes)
{
    ConfigurationManager manager(sync_path(), app_path());
    EXPECT_TRUE(manager.save().saved());
    EXPECT_TRUE(manager.save_app_settings().saved());
    // Compared as bytes, not as parsed JSON: the order of the members, the spaces after colons and
    // commas, and the lack of a final line break all count.
    EXPECT_EQ(read_all(sync_path()), QByteArray(default_sync_file));
    EXPECT_EQ(read_all(app_path()), QByteArray(R"({"language": 0})"));
}

TEST_F(SettingsFiles, SaveThenLoadGivesTheSavedModel)
{
    {
        ConfigurationManager manager(sync_path(), app_path());
        // Text outside ASCII shows that the prefix survives being written and read back as UTF-8.
        manager.sync_settings.set_prefix(QString::fromUtf8("\xE9\x9F\xB3\xE8\xBD\xA8"));
        manager.sync_settings.set_metadata_rule(ExportMetaDataRule::UseAudioForNonEcistentVideo);
        manager.sync_settings.set_mxf_import_audio_type(clavory::MXFImportAudioType::OneToFour);
        manager.sync_settings.set_shift_enabled(false);
        manager.app_settings.set_language(2);
        ASSERT_TRUE(manager.save().saved());
        ASSERT_TRUE(manager.save_app_settings().saved());

        // Started after the saves, so the two lines counted below are those of the second
        // manager's load.
        LogCapture log;
        ConfigurationManager reread(sync_path(), app_path());
        EXPECT_EQ(reread.sync_settings, manager.sync_settings);
        EXPECT_EQ(reread.app_settings.language(), 2);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(starts_with(lines[0], "info init sync settings, {\"audioTimeCodeEnabled\": true")) << lines[0];
        EXPECT_EQ(lines[1], "info init app settings, {\"language\": 2}");
    }
    // Saving again replaces the file whole and leaves no temporary file beside it.
    write_all(sync_path(), "{\"broken");
    // The broken text leaves this manager with defaults, so its save has to produce the default
    // bytes and not the values saved in the block above.
    ConfigurationManager manager(sync_path(), app_path());
    EXPECT_TRUE(manager.save().saved());
    EXPECT_EQ(read_all(sync_path()), QByteArray(default_sync_file));
    // The two files are the sync settings and the app settings from the block above. Hidden files
    // are counted too, so a leftover temporary file whose name starts with a dot would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SettingsFiles, SaveIntoAMissingFolderIsLoggedAndCreatesNothing)
{
    const QString missing = folder.filePath("not-yet");
    ConfigurationManager manager(missing + "/sync_settings.json", missing + "/app_settings.json");
    LogCapture log;
    manager.sync_settings.set_prefix("Kept");
    const SettingsSaveResult sync = manager.save();
    const SettingsSaveResult app = manager.save_app_settings();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // A plain write failure, named with the file and the system's reason.
    EXPECT_EQ(lines[0], "error save sync settings failed, " + (missing + "/sync_settings.json: ").toStdString() +
                            sync.reason.toStdString());
    EXPECT_EQ(lines[1], "error save app settings failed, " + (missing + "/app_settings.json: ").toStdString() +
                            app.reason.toStdString());
    EXPECT_FALSE(sync.reason.isEmpty());
    // Saving must not create the folder, and the failed write must not cost the value held in
    // memory.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(manager.sync_settings.prefix(), "Kept");
}

TEST_F(SettingsFiles, SaveBelowAFileIsLogged)
{
    write_all(folder.filePath("plain"), "x");
    // Here a regular file stands where the path needs a folder, so the sync settings cannot be
    // created. Its contents are checked at the end to show that the attempt left it alone.
    ConfigurationManager manager(folder.filePath("plain/sync_settings.json"), app_path());
    LogCapture log;
    EXPECT_FALSE(manager.save().saved());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(starts_with(log.lines()[0], "error save sync settings failed, " +
                                                folder.filePath("plain/sync_settings.json: ").toStdString()))
        << log.lines()[0];
    EXPECT_EQ(read_all(folder.filePath("plain")), "x");
}

TEST_F(SettingsFiles, ASaveAnswersTheFileAndWhyItWasNotWritten)
{
    write_all(folder.filePath("plain"), "x");
    // Folders bearing the files' own names block the write although the parent folder exists and
    // can be written to.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("taken/sync_settings.json")));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("taken/app_settings.json")));
    const struct {
        const char* name;
        QString folder;  // of both files
        bool written;
    } cases[] = {
        {"a folder that is there", folder.path(), true},
        {"a missing folder", folder.filePath("not-yet"), false},
        {"a file in the path", folder.filePath("plain"), false},
        {"folders in the files' places", folder.filePath("taken"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationManager manager(c.folder + "/sync_settings.json", c.folder + "/app_settings.json");
        manager.sync_settings.set_prefix("Kept");
        const SettingsSaveResult sync = manager.save();
        const SettingsSaveResult app = manager.save_app_settings();
        EXPECT_EQ(sync.file, manager.sync_settings_file());
        EXPECT_EQ(app.file, manager.app_settings_file());
        // A reason is given exactly when the write failed. isFile() is asked rather than exists(),
        // because in the "taken" case something does exist at the path, but it is a folder.
        for (const SettingsSaveResult& result : {sync, app}) {
            EXPECT_EQ(result.saved(), c.written) << result.reason.toStdString();
            EXPECT_EQ(result.reason.isEmpty(), c.written);
            EXPECT_EQ(QFileInfo(result.file).isFile(), c.written);
        }
        EXPECT_EQ(manager.sync_settings.prefix(), "Kept");
    }
}

TEST_F(SettingsFiles, ResetWritesDefaultsBetweenTwoInfoLines)
{
    write_all(sync_path(), R"({"audioTimeCodeEnabled": false, "shiftEnabled": false, "autoSetSyncGroupsEnabled": false,
        "linearTimelineModeEnabled": true, "exportNameRule": 1, "addSuffixEnabled": true, "exportMetadataRule": 1,
        "prefix": "X", "muteAudioTimeCodeEnabled": false})");
    ConfigurationManager manager(sync_path(), app_path());
    // If the load had left everything at its default, the reset below would prove nothing, so the
    // test stops here in that case.
    ASSERT_FALSE(manager.sync_settings == SyncSettings());
    LogCapture log;
    const SettingsSaveResult reset = manager.reset_sync_settings();
    EXPECT_TRUE(reset.saved());
    EXPECT_EQ(reset.file, sync_path());
    // The whole log is compared, so a reset that succeeds adds no line of its own for the write
    // between the two.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info reset sync settings start", "info reset sync settings end"}));
    EXPECT_EQ(manager.sync_settings, SyncSettings());
    EXPECT_EQ(read_all(sync_path()), QByteArray(default_sync_file));

    // A reset that cannot write answers why, as a save does; the defaults stay in force.
    ASSERT_TRUE(QFile::remove(sync_path()));
    // A folder takes the file's place so that the write fails; the file had to be removed first,
    // because mkpath cannot replace it.
    ASSERT_TRUE(QDir().mkpath(sync_path()));
    // Moves a value off its default again, so the last check shows that the reset in memory
    // happens even when the write fails.
    manager.sync_settings.set_prefix("X");
    const SettingsSaveResult failed = manager.reset_sync_settings();
    EXPECT_FALSE(failed.saved());
    EXPECT_EQ(failed.file, sync_path());
    EXPECT_EQ(manager.sync_settings, SyncSettings());
}

TEST(ConfigurationManagerInstance, IsCreatedOnceFromTheSettingsFolder)
{
    // Has to come before the first instance() call, which creates the manager from whichever
    // folder is set at that moment and keeps it for the rest of the process.
    const QString folder = common_tests::test_settings_folder();
    write_all(QDir(folder).filePath("app_settings.json"), R"({"language": 2})");

    ConfigurationManager& first = ConfigurationManager::instance();
    EXPECT_EQ(first.app_settings.language(), 2);
    EXPECT_EQ(first.sync_settings_file(), QDir(folder).filePath("sync_settings.json"));

    // Changing the file on disk makes a second load visible: the language would become 1 and an
    // info line would be logged. It stays 2 with an empty log, so the later call only hands back
    // the existing object.
    write_all(QDir(folder).filePath("app_settings.json"), R"({"language": 1})");
    LogCapture log;
    EXPECT_EQ(&ConfigurationManager::instance(), &first);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(first.app_settings.language(), 2);
}
