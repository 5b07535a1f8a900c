// The about box: its texts, the build line, and the brand link opening through
// the URL opener while the box stays open.

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/managers/dialog_manager.h"
#include "common/utils/url_opener.h"
#include "components/dialogs/about.h"

using clavory::About;
using clavory::DialogManager;

namespace {

// Checks how the build line is put together, then drives a live about box from inside its own
// modal loop. Since exec() blocks, the checks sit in a zero timer started beforehand; it fires
// once the loop runs, inspects the labels, clicks the link and finally clicks the close button so
// that exec() can return. The URL opener is shared by the process, so the test swaps in a recorder
// and puts the previous one back at the end.
TEST(About, BuildLine)
{
    const QString sync = QStringLiteral("3f9c2a7d41e0b5c8a6f2e9d0c7b1a3e5f4d2c6b8");
    const QString library = QStringLiteral("a81d0c93f7e2b4a6c5d8e1f0a9b3c7d2e6f4a1b5");
    const struct {
        QString build, sync, library, env, line;
    } cases[] = {
        {"111", sync, library, "prod", "build-111-3f9c2-a81d0-prod"},
        {"7", "ab", library, "dev", "build-7-ab-a81d0-dev"},  // a short revision whole
        {"111", "", library, "test", "build-111--a81d0-test"},
    };
    // Both revisions are cut to their first five characters, so 3f9c2a7d... becomes 3f9c2. An
    // empty one keeps its dashes, which leaves two in a row.
    for (const auto& c : cases) EXPECT_EQ(About::build_line(c.build, c.sync, c.library, c.env), c.line);
}

TEST(About, ShowsTheProductAndOpensTheBrandPageInTheBrowser)
{
    auto window = app_tests::make_main_window();

    QList<QUrl> opened;
    // Answering true reports the page as opened, while the address just lands in the list and no
    // browser starts.
    const clavory::UrlOpener previous = clavory::set_url_opener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });

    // The QPointer turns null when the box is destroyed, which is how the check after exec() sees
    // that closing also deletes it.
    QPointer<About> about = new About(window.get(), QStringLiteral("V 1.9-beta"));
    bool shown_and_open_after_click = false;
    QTimer::singleShot(0, about, [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(DialogManager::instance().is_showing("About"));
        auto* version = about->findChild<QLabel*>(QStringLiteral("version"));
        auto* title = about->findChild<QLabel*>(QStringLiteral("title"));
        auto* build = about->findChild<QLabel*>(QStringLiteral("build"));
        auto* net = about->findChild<QLabel*>(QStringLiteral("net"));
        auto* card = about->findChild<QFrame*>(QStringLiteral("topFrame"));
        ASSERT_TRUE(version && title && build && net && card);
        EXPECT_EQ(version->text(), "V 1.9-beta");
        EXPECT_EQ(title->text(), "Clavory");
        EXPECT_TRUE(build->text().startsWith("build-"));
        EXPECT_EQ(card->size(), QSize(326, 305));
        bool rights_found = false;
        // The rights label has no object name to look up here, so it is recognised by the current
        // year in its text.
        for (auto* label : card->findChildren<QLabel*>())
            if (label->text().contains(QString::number(QDate::currentDate().year()))) {
                rights_found = true;
                EXPECT_TRUE(label->wordWrap());
                EXPECT_LE(label->width(), 326);
            }
        EXPECT_TRUE(rights_found);
        // The close button shows its round glyph alone, focused or not.
        auto* close = about->findChild<QPushButton*>(QStringLiteral("close"));
        EXPECT_TRUE(app_tests::corner_is_clear(close));
        close->setFocus();
        EXPECT_TRUE(app_tests::corner_is_clear(close));
        app_tests::save_screen(window.get(), "about_dialog");

        QTest::mouseClick(net, Qt::LeftButton, {}, net->rect().center());
        // Read between the two clicks, because after the second one the box is gone.
        shown_and_open_after_click = about->isVisible();
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    });
    about->exec();
    EXPECT_FALSE(about);
    EXPECT_TRUE(shown_and_open_after_click);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(About::brand_page_url()));
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
    clavory::set_url_opener(previous);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
