// The file choosers as the program opens them over its window (Qt's own dialog
// here, as on Linux): every text a user reads in them stands out from its ground.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <functional>

#include "app_test_support.h"
#include "avlist/import_file_chooser.h"
#include "dialog_test_host.h"
#include "export/export_folder_chooser.h"
#include "settings/image_chooser.h"

using namespace clavory;
using app_tests::text_contrast;

namespace
{

struct Text {
    QString what;
    QRect area;  // in the dialog's coordinates
};

// Every text the dialog shows: labels, buttons, fields, drop-downs and the rows
// of its lists in sight. The frames of controls are left out of their areas.
QList<Text> texts_of(QFileDialog* dialog)
{
    QList<Text> texts;
    const auto add = [&](QWidget* widget, const QString& text, const QRect& rect) {
        if (text.trimmed().isEmpty() || !widget->isVisibleTo(dialog) || !widget->isEnabled()) return;
        texts.append({widget->metaObject()->className() + QStringLiteral(" \"") + text + '"',
                      QRect(widget->mapTo(dialog, rect.topLeft()), rect.size())});
    };
    for (auto* label : dialog->findChildren<QLabel*>()) add(label, label->text(), label->rect());
    for (auto* button : dialog->findChildren<QPushButton*>())
        add(button, button->text(), button->rect().adjusted(4, 4, -4, -4));
    for (auto* field : dialog->findChildren<QLineEdit*>())
        add(field, field->text(), field->rect().adjusted(3, 3, -3, -3));
    for (auto* combo : dialog->findChildren<QComboBox*>())
        add(combo, combo->currentText(), combo->rect().adjusted(4, 4, -24, -4));
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(dialog) || !view->model()) continue;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
            if (rect.isEmpty()) continue;
            add(view->viewport(), index.data().toString(), rect);
        }
    }
    return texts;
}

// Runs `open` (which runs a chooser modally over the window) and, once the
// chooser shows its folder's files, `inside` with it; then cancels it.
bool with_chooser(const std::function<void()>& open, const std::function<void(QFileDialog*)>& inside)
{
    const std::function<QFileDialog*()> listing = [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
        const bool rows = list && list->model() && list->model()->rowCount(list->rootIndex()) > 0;
        return rows ? dialog : nullptr;
    };
    return app_tests::when_shown<QFileDialog>(listing, open, [&](QFileDialog* dialog) {
        inside(dialog);
        dialog->reject();
    });
}

class FileChoosers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = app_tests::make_main_window(QRect(40, 60, 1200, 800));
        for (const char* name : {"A001_C003.mov", "Sound_T01.wav", "still.png"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QDir(folder.path()).mkdir(QStringLiteral("CAM_A"));
    }

    // Every text of the chooser reads against its ground; the picture goes to the gallery.
    void expect_readable(QFileDialog* dialog, const QString& screen, const QString& chosen = {})
    {
        if (QDir(dialog->directory()) != QDir(folder.path())) dialog->setDirectory(folder.path());
        // The folder's rows come from the file system model's thread.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(model);
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(folder.path())) > 0; }));
        QTest::qWait(50);
        if (!chosen.isEmpty()) {  // a row clicked: it shows chosen, and Open is enabled
            auto* rows = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QModelIndex row = model->index(folder.filePath(chosen));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(row).center());
            EXPECT_EQ(dialog->selectedFiles(), QStringList(folder.filePath(chosen)));
        }
        const QImage grab = dialog->grab().toImage();
        const QList<Text> texts = texts_of(dialog);
        EXPECT_GE(texts.size(), 5) << "labels, buttons and rows were found";
        for (const Text& text : texts) {
            const double ratio = text_contrast(grab, text.area);
            EXPECT_GE(ratio, 4.5) << text.what.toStdString();
        }
        app_tests::save_screen(dialog, screen);
    }

    std::unique_ptr<QWidget> window;
    QTemporaryDir folder;
};

TEST_F(FileChoosers, OpenFileIsReadable)
{
    EXPECT_TRUE(with_chooser([&] { ImportFileChooser::instance().choose_files(window.get(), folder.path()); },
                             [&](QFileDialog* dialog) {
                                 EXPECT_EQ(dialog->windowTitle(), "Open file");
                                 expect_readable(dialog, "file_chooser_open_file", "A001_C003.mov");
                             }));
}

TEST_F(FileChoosers, ExportFolderIsReadable)
{
    EXPECT_TRUE(with_chooser([&] { ExportFolderChooser::choose(window.get(), QStringLiteral("Select Folder")); },
                             [&](QFileDialog* dialog) {
                                 EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                                 expect_readable(dialog, "file_chooser_export_folder");
                             }));
}

TEST_F(FileChoosers, FeedbackPictureIsReadable)
{
    EXPECT_TRUE(with_chooser(
        [&] { choose_image(window.get()); },
        [&](QFileDialog* dialog) { expect_readable(dialog, "file_chooser_feedback_picture", "still.png"); }));
}

// The chooser stands above the window it was opened from, centred on it.
TEST_F(FileChoosers, StandsCentredOverTheWindow)
{
    EXPECT_TRUE(with_chooser([&] { ImportFileChooser::instance().choose_files(window.get(), folder.path()); },
                             [&](QFileDialog* dialog) {
                                 ASSERT_TRUE(dialog->windowHandle());
                                 EXPECT_EQ(dialog->windowHandle()->transientParent(), window->windowHandle());
                                 const QPoint apart =
                                     dialog->frameGeometry().center() - window->frameGeometry().center();
                                 EXPECT_LE(apart.manhattanLength(), 4);
                             }));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
