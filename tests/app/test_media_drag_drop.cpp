// Files and folders dropped on the media panel: which paths a drop reports and
// in what order, and when the report comes.

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "app_test_support.h"
#include "avlist/drag_drop_mixin.h"

using namespace clavory;

namespace {

// Builds a small tree of real files in a temporary folder and checks DragDropMixin against it,
// first through its path collection alone, then by sending drag and drop events straight to a host
// widget. SetUp makes a fresh tree for each test, and the names in the tests are relative to its
// root until path() or paths() completes them. The event tests rest on the report coming later,
// from the event loop: one lets the loop run and reads what arrived, the other destroys the host
// before the loop gets a turn.
constexpr int kWaitMs = 20000;

class DropTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid folder root.path() is empty, and the names below would then be created
        // at the root of the file system.
        ASSERT_TRUE(root.isValid());
        // B.mov beside a.mov tells a case-sensitive order, B first, from one that ignores case.
        for (const char* name : {"day1/B.mov", "day1/a.mov", "day1/.hidden.wav", "day1/notes.txt",
                                 "day1/CARD1/c.mxf", "day1/.cache/d.mov", "outside/x.mov", "loose.wav"}) {
            make(name);
        }
        QDir().mkpath(path("day1/empty/nested"));
        QDir().mkpath(path("only_empty/inner"));
        // The target comes first, then the link. The targets lie beside day1, so a walk that
        // entered linked_folder would show up as an extra x.mov.
        ASSERT_TRUE(QFile::link(path("outside"), path("day1/linked_folder")));
        ASSERT_TRUE(QFile::link(path("outside/x.mov"), path("day1/linked_file.mov")));
    }

    QString path(const QString& name) const { return root.path() + QLatin1Char('/') + name; }
    void make(const QString& name) const
    {
        // Creates the parent folders as needed and succeeds when they exist, so the names can be
        // made in any order.
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        // A failure leaves only make(), but as a fatal one inside SetUp it keeps the test body
        // from running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList paths(const QStringList& names) const
    {
        QStringList out;
        for (const QString& name : names) out.append(path(name));
        return out;
    }

    QTemporaryDir root;
};

}  // namespace

TEST_F(DropTree, CollectedPaths)
{
    struct Case {
        const char* name;
        QStringList dropped;
        QStringList expected;
    };
    // In the repeats case four paths go in and two come out: the second loose.wav is a plain
    // repeat, and c.mxf was already found through its folder CARD1.
    const std::vector<Case> cases = {
        // Hidden entries count; a linked folder is not entered; files of a folder
        // come by name before those of its subfolders.
        {"folder",
         {"day1"},
         {"day1/.hidden.wav", "day1/B.mov", "day1/a.mov", "day1/linked_file.mov", "day1/notes.txt",
          "day1/.cache/d.mov", "day1/CARD1/c.mxf"}},
        {"drop order kept, repeats once",
         {"loose.wav", "day1/CARD1", "loose.wav", "day1/CARD1/c.mxf"},
         {"loose.wav", "day1/CARD1/c.mxf"}},
        {"empty folders", {"only_empty", "day1/empty"}, {}},
        {"missing path passed on", {"gone.mov"}, {"gone.mov"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DragDropMixin::collect_paths(paths(c.dropped)), paths(c.expected));
    }
    // A folder given with a trailing separator gets no second one.
    EXPECT_EQ(DragDropMixin::collect_paths({path("day1/CARD1/")}), paths({"day1/CARD1/c.mxf"}));
}

TEST_F(DropTree, DropReportsAfterTheHandlerReturns)
{
    QWidget host;
    host.setAcceptDrops(true);
    auto* drops = new DragDropMixin(&host);
    QSignalSpy spy(drops, &DragDropMixin::dropped);

    QMimeData text_only;
    text_only.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &text_only, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    // Four URLs shrink to two paths: the folder becomes its one file, the web link has no local
    // path, and loose.wav counts once.
    files.setUrls({QUrl::fromLocalFile(path("day1/CARD1")), QUrl(QStringLiteral("https://example.org/a.mov")),
                   QUrl::fromLocalFile(path("loose.wav")), QUrl::fromLocalFile(path("loose.wav"))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // sendEvent() has returned and no event loop has run since, so a count above zero would mean
    // the signal was emitted within the handler.
    EXPECT_EQ(spy.count(), 0) << "reported inside the drop handler";

    QMimeData links;
    links.setUrls({QUrl(QStringLiteral("https://example.org/b.mov"))});
    QDragEnterEvent enter_again(QPoint(1, 1), Qt::CopyAction, &links, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &enter_again);
    EXPECT_TRUE(enter_again.isAccepted()) << "web links are URLs too";
    // Sent while the first report is still due: the two drops must be reported apart and in order,
    // the second with an empty list.
    QDropEvent second(QPointF(1, 1), Qt::CopyAction, &links, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &second);

    // Runs the event loop until both reports are in, for 20 seconds at most; the assert keeps
    // at(1) below within range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, kWaitMs));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), paths({"day1/CARD1/c.mxf", "loose.wav"}));
    EXPECT_EQ(spy.at(1).at(0).toStringList(), QStringList());
}

TEST_F(DropTree, NothingReachesAHostThatIsGone)
{
    auto host = std::make_unique<QWidget>();
    host->setAcceptDrops(true);
    auto* drops = new DragDropMixin(host.get());
    int reports = 0;
    QObject::connect(drops, &DragDropMixin::dropped, [&] { ++reports; });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path("day1"))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host.get(), &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host.get(), &drop);
    // Unless the drop was taken, no report would be due and the zero below would prove nothing.
    ASSERT_TRUE(drop.isAccepted());
    host.reset();
    // Gives a late report time to arrive; reports is a local that outlives the host, so counting
    // one would still be valid.
    QTest::qWait(200);
    EXPECT_EQ(reports, 0);
}

CLAVORY_APP_TEST_MAIN()
