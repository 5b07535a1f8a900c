// The application log file: record format, threshold, appending and retention.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <thread>
#include <vector>

#include "app_test_support.h"
#include "common/app_log.h"

namespace {

using namespace clavory;

// Writes real log files into temporary folders and reads them back as lines. The open log file is
// state shared by the whole process, so a test opens its own, logs, and flushes or closes it
// before reading, since records may not have reached the disk earlier. Closing also applies
// retention to the folder. A file that cannot be opened reads as an empty list, which then fails
// the count checks instead of stopping the test here.
QStringList read_lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString today_file(const QString& folder) { return QDir(folder).filePath(app_log::log_file_name(QDate::currentDate())); }

TEST(AppLog, RecordsAreLocalTimeLevelAndMessageFromInfoUp)
{
    QTemporaryDir folder;
    app_log::open_log_file(folder.path() + "/nested/logs");
    // Below the threshold: the expected list has no entry for it, and the line count would be one
    // too high if it were written.
    app_log::debug("not kept {}", 1);
    app_log::info("app menu emit event {}", 13);
    app_log::warn("disk {}% full", 97);
    // Without arguments the text is kept as it is, so the braces are not taken for placeholders.
    app_log::error("plain message with {} braces");
    try {
        throw std::out_of_range("index 9");
    } catch (...) {
        // One call makes two lines: the formatted message as an ERROR record, then the exception's
        // type and text on a line without time or level.
        app_log::exception(std::current_exception(), "reading {} failed", "clip.mov");
    }
    // Flushing lets the file be read while the log is still open.
    app_log::flush_log_file();
    const QStringList lines = read_lines(today_file(folder.path() + "/nested/logs"));
    app_log::close_log_file();

    // Six digits of microseconds and an offset without a colon, as in
    // 2026-01-05T09:07:03.000042+0100.
    const QString time = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}[+-]\d{4})";
    const std::vector<QString> expected = {
        "^" + time + " INFO app menu emit event 13$",
        "^" + time + " WARNING disk 97% full$",
        "^" + time + R"( ERROR plain message with \{\} braces$)",
        "^" + time + " ERROR reading clip.mov failed$",
        "^std::out_of_range: index 9$",
    };
    // Fatal, because the loop below indexes lines by the length of expected.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size())) << lines.join("\n").toStdString();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[static_cast<qsizetype>(i)]).hasMatch())
            << lines[static_cast<qsizetype>(i)].toStdString();
}

TEST(AppLog, ASecondRunOfTheDayAppendsAndThreadsNeverMixLines)
{
    QTemporaryDir folder;
    app_log::open_log_file(folder.path());
    app_log::info("first run");
    app_log::close_log_file();

    app_log::open_log_file(folder.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) app_log::info("thread {} record {} {}", t, i, std::string(60, 'x'));
        });
    // The threads are joined before the log is closed, so all their records belong to this run: 4
    // times 200, plus the one from the first run, makes 801 lines.
    for (auto& thread : threads) thread.join();
    app_log::close_log_file();

    const QStringList lines = read_lines(today_file(folder.path()));
    ASSERT_EQ(lines.size(), 1 + 4 * 200);
    EXPECT_TRUE(lines.front().endsWith(" INFO first run"));
    // Anchored at both ends with a filler of exactly 60 characters, so a line holding parts of two
    // records cannot match. The order between threads is left open.
    const QRegularExpression record(R"(^\S+ INFO thread \d record \d+ x{60}$)");
    for (qsizetype i = 1; i < lines.size(); ++i) ASSERT_TRUE(record.match(lines[i]).hasMatch()) << i;
}

TEST(AppLog, RetentionDeletesOnlyOwnFilesOfFifteenDaysOrMore)
{
    QTemporaryDir folder;
    // One moment serves both for setting the file ages and for the removal, so the case of exactly
    // fifteen days (15 times 86400 is 1296000 seconds) does not drift while the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        qint64 age_seconds;
        bool deleted;
    };
    const Case cases[] = {
        {"2026-01-01.log", 1296000, true},        // exactly fifteen days
        {"2026-01-02.log", 1296000 + 3600, true},
        {"2026-01-03.log", 1296000 - 60, false},  // a minute short
        {"2026-01-04.log.1", 2000000, true},      // a suffix after ".log"
        {"2026-01-05.log", 0, false},             // today's run
        {"notes.log", 2000000, false},            // somebody else's
        {"vantor.log", 2000000, false},
        {"2026-01-06.txt", 2000000, false},
        {"x2026-01-07.log", 2000000, false},
    };
    for (const Case& c : cases) {
        QFile file(QDir(folder.path()).filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        // Age comes from the modification time, not from the date in the name. It is set after the
        // write has been flushed, as a later write would renew it.
        file.setFileTime(now.addSecs(-c.age_seconds), QFileDevice::FileModificationTime);
        file.close();
    }
    QDir(folder.path()).mkdir("2026-01-08.log");  // a folder is never deleted

    app_log::remove_old_log_files(folder.path(), now);

    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(QDir(folder.path()).filePath(c.name)), !c.deleted) << c.name;
    EXPECT_TRUE(QDir(folder.path()).exists("2026-01-08.log"));
}

TEST(AppLog, TheEndOfARunAppliesRetentionToItsFolder)
{
    QTemporaryDir folder;
    const QString old_file = QDir(folder.path()).filePath("2020-05-05.log");
    {
        QFile file(old_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Thirty days is well past the limit of fifteen, so the file goes as soon as retention
        // runs.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        file.close();
    }
    app_log::open_log_file(folder.path());
    app_log::info("a run");
    EXPECT_TRUE(QFile::exists(old_file)) << "retention waits for the end of the run";
    app_log::close_log_file();
    EXPECT_FALSE(QFile::exists(old_file));
    EXPECT_TRUE(QFile::exists(today_file(folder.path())));
}

TEST(AppLog, AFolderThatCannotBeCreatedIsAnError)
{
    QTemporaryDir folder;
    // A plain file stands where a folder would be needed, so nothing can be created below it.
    QFile blocker(folder.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(app_log::open_log_file(folder.path() + "/file/logs"), std::runtime_error);
}

TEST(AppLog, AFileThatCannotBeOpenedIsAnsweredWithTheReasonAndTheLogGoesOn)
{
    QTemporaryDir folder;
    app_log::open_log_file(folder.path() + "/first");
    QFile blocker(folder.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        const char* below;  // the log folder, below the temporary folder
        // The system's own wording for a path that runs through a plain file. It is the same
        // whether the log folder is that file or lies below it.
        const char* reason;
    } cases[] = {{"file", "Not a directory"}, {"file/logs", "Not a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        EXPECT_EQ(app_log::try_open_log_file(folder.path() + "/" + c.below), c.reason);
    }
    // The file open before stays the destination.
    app_log::info("still kept");
    app_log::flush_log_file();
    EXPECT_TRUE(read_lines(today_file(folder.path() + "/first")).last().endsWith(" INFO still kept"));
    // An empty reason means the new file was opened, and it takes over from the first.
    EXPECT_EQ(app_log::try_open_log_file(folder.path() + "/second"), QString());
    app_log::close_log_file();
    EXPECT_TRUE(QFile::exists(today_file(folder.path() + "/second")));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
