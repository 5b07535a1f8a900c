// The image viewer: the fitting rule, and the dialog around it.

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/managers/dialog_manager.h"
#include "components/dialogs/image_viewer.h"
#include "components/dialogs/image_viewer_dialog.h"

using clavory::ImageViewer;
using clavory::ImageViewerDialog;

namespace {

// Checks how the viewer shrinks a picture to fit and how the dialog shows it above a close button.
// The helper makes one-coloured pictures of a given size, which the first test hands straight to
// the viewer and the second saves to a temporary folder, so that the dialog has to load one by its
// path. Each round of the dialog test closes its dialog and flushes the deletion before the next
// begins, because the dialog manager it asks is shared.
QPixmap picture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(47, 123, 245));
    return pixmap;
}

TEST(ImageViewer, FitsLargePicturesInto600By300)
{
    // Both sides shrink by the smaller of 600 / width and 300 / height, and nothing is enlarged:
    // 1200 by 400 takes 0.5 and becomes 600 by 200, while 100 by 50 stays as it is.
    const struct {
        QSize written, shown;
        bool scaled;
    } cases[] = {
        {{600, 300}, {600, 300}, false}, {{1200, 400}, {600, 200}, true}, {{400, 600}, {200, 300}, true},
        {{100, 50}, {100, 50}, false},   {{1800, 30}, {600, 10}, true},   {{30, 900}, {10, 300}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written.width() << "x" << c.written.height());
        ImageViewer viewer(nullptr, picture(c.written.width(), c.written.height()));
        EXPECT_EQ(viewer.image().size(), c.shown);
        EXPECT_EQ(viewer.property("image").value<QPixmap>().size(), c.shown);
        auto* label = viewer.findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->hasScaledContents(), c.scaled);
        EXPECT_EQ(label->pixmap().size(), c.shown);
    }
    ImageViewer empty;
    EXPECT_TRUE(empty.image().isNull());
}

TEST(ImageViewerDialog, ShowsThePictureAboveACloseButton)
{
    auto window = app_tests::make_main_window();
    QTemporaryDir folder;
    const QString saved = folder.filePath("attachment.png");
    ASSERT_TRUE(picture(1200, 900).save(saved));

    // 1200 by 900 is held by its height: 300 / 900 gives 400 by 300. A path with no file behind it
    // leaves a picture of size 0 by 0, and the dialog must still open with its button.
    const struct {
        const char* name;
        QString path;
        QSize shown;
    } cases[] = {{"picture", saved, {400, 300}}, {"unreadable", folder.filePath("missing.png"), {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ImageViewerDialog> dialog = new ImageViewerDialog(window.get(), c.path);
        dialog->show();
        QCoreApplication::processEvents();
        auto* layout = qobject_cast<QBoxLayout*>(dialog->content->layout());
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->count(), 2);
        auto* viewer = qobject_cast<ImageViewer*>(layout->itemAt(0)->widget());
        auto* close = qobject_cast<QPushButton*>(layout->itemAt(1)->widget());
        ASSERT_TRUE(viewer && close);
        EXPECT_EQ(viewer->image().size(), c.shown);
        // QRect::bottom() is y + height - 1, so the extra 1 turns the difference into the true gap
        // of 40 pixels.
        EXPECT_EQ(close->y() - viewer->geometry().bottom() - 1, 40);
        EXPECT_EQ(close->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(clavory::DialogManager::instance().is_showing("ImageViewerDialog"));
        // The close button shows its glyph alone, focused or not.
        EXPECT_TRUE(app_tests::corner_is_clear(close));
        close->setFocus();
        EXPECT_TRUE(app_tests::corner_is_clear(close));
        app_tests::save_screen(window.get(), QStringLiteral("image_viewer_dialog_%1").arg(c.name));

        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(clavory::DialogManager::instance().has_dialog_show());
        // The QPointer becomes null only once the dialog is really destroyed, so pending deletions
        // have to run before the check.
        app_tests::flush_deletions();
        EXPECT_FALSE(dialog);
    }

    // A picture handed over as it is.
    QPointer<ImageViewerDialog> dialog = new ImageViewerDialog(window.get(), picture(100, 50));
    EXPECT_EQ(dialog->findChild<ImageViewer*>()->image().size(), QSize(100, 50));
    dialog->close();
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
