// The masked dialog base: covering the window, and the registry of showing
// dialogs on every way a dialog can end.

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/i18n_extensions.h"
#include "common/managers/dialog_manager.h"
#include "components/dialogs/loading_dialog.h"
#include "components/dialogs/mask_dialog.h"
#include "components/dialogs/message_box.h"
#include "components/dialogs/panel_shadow_effect.h"

using clavory::DialogManager;
using clavory::MaskDialog;

namespace app_tests {

// A dialog as the panels write them: translated, with a panel of fixed size.
class ProbeDialog : public clavory::I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    explicit ProbeDialog(QWidget* parent) : I18nWidget(parent)
    {
        auto* layout = new QVBoxLayout(content);
        auto* text = new QLabel(QStringLiteral("Probe"));
        text->setFixedSize(200, 100);
        layout->addWidget(text);
        close_button = new QPushButton(QStringLiteral("Close"));
        connect(close_button, &QPushButton::clicked, this, &QWidget::close);
        layout->addWidget(close_button);
    }
    QPushButton* close_button;
};

}  // namespace app_tests

namespace export_probe {
// The export package's progress dialog bears the kit's loading dialog's name.
class LoadingDialog : public MaskDialog {
    Q_OBJECT

public:
    using MaskDialog::MaskDialog;
};
}  // namespace export_probe

namespace {

using app_tests::ProbeDialog;

using app_tests::flush_deletions;

std::unique_ptr<QWidget> main_window() { return app_tests::make_main_window(); }

struct WayOut {
    const char* name;
    std::function<void(ProbeDialog*)> end;
};

const WayOut ways_out[] = {
    {"close", [](ProbeDialog* dialog) { dialog->close(); }},
    {"button", [](ProbeDialog* dialog) { QTest::mouseClick(dialog->close_button, Qt::LeftButton); }},
    {"escape", [](ProbeDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    {"done", [](ProbeDialog* dialog) { dialog->done(3); }},
    {"accept", [](ProbeDialog* dialog) { dialog->accept(); }},
    {"reject", [](ProbeDialog* dialog) { dialog->reject(); }},
};

TEST(MaskDialogRegistry, EveryWayOutUnregistersAndDeletes)
{
    auto window = main_window();
    for (const WayOut& way : ways_out) {
        SCOPED_TRACE(way.name);
        // Shown without a modal loop: ended while the caller goes on.
        QPointer<ProbeDialog> shown = new ProbeDialog(window.get());
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        shown->show();
        EXPECT_TRUE(DialogManager::instance().is_showing("ProbeDialog"));
        EXPECT_FALSE(shown->closed());
        way.end(shown);
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->closed());
        EXPECT_TRUE(shown->isHidden());
        flush_deletions();
        EXPECT_FALSE(shown);

        // Run modally: exec() returns, and the dialog is gone with it.
        QPointer<ProbeDialog> modal = new ProbeDialog(window.get());
        bool registered_while_running = false;
        QTimer::singleShot(0, modal, [&] {
            registered_while_running = DialogManager::instance().is_showing("ProbeDialog");
            way.end(modal);
        });
        modal->exec();
        EXPECT_TRUE(registered_while_running);
        EXPECT_FALSE(modal);
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());

        // The window's resizes no longer reach a dialog that has ended.
        window->resize(1000, 700);
    }
}

TEST(MaskDialogRegistry, NestedDialogsOfOneNameKeepTheKeyUntilTheLastEnds)
{
    auto window = main_window();
    // Two conflict dialogs: the second opened from inside the first's modal loop.
    QPointer<ProbeDialog> outer = new ProbeDialog(window.get());
    bool outer_counted_after_inner = false;
    QTimer::singleShot(0, outer, [&] {
        QPointer<ProbeDialog> inner = new ProbeDialog(window.get());
        QTimer::singleShot(0, inner, [&] { QTest::keyClick(inner, Qt::Key_Escape); });
        inner->exec();
        outer_counted_after_inner = DialogManager::instance().is_showing("ProbeDialog");
        outer->close();
    });
    outer->exec();
    EXPECT_TRUE(outer_counted_after_inner);
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());

    // The kit's loading dialog and the export progress dialog share a bare name,
    // whichever ends first.
    for (const bool kit_first : {true, false}) {
        SCOPED_TRACE(kit_first ? "kit dialog ends first" : "export dialog ends first");
        auto* kit = new clavory::LoadingDialog(window.get(), QStringLiteral("Uploading..."));
        auto* exporting = new export_probe::LoadingDialog(window.get());
        EXPECT_EQ(kit->registry_key(), "LoadingDialog");
        EXPECT_EQ(exporting->registry_key(), "LoadingDialog");
        kit->show();
        exporting->show();
        (kit_first ? static_cast<MaskDialog*>(kit) : exporting)->close();
        EXPECT_TRUE(DialogManager::instance().is_showing("LoadingDialog"));
        (kit_first ? static_cast<MaskDialog*>(exporting) : kit)->close();
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        flush_deletions();
    }
}

TEST(MaskDialogRegistry, ShowingAgainCountsOnceAndDestructionEndsTheRegistration)
{
    auto window = main_window();
    QPointer<ProbeDialog> dialog = new ProbeDialog(window.get());
    dialog->show();
    dialog->hide();
    dialog->show();
    dialog->close();
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
    flush_deletions();

    // The window goes while a dialog shows over it.
    dialog = new ProbeDialog(window.get());
    dialog->show();
    window.reset();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
}

TEST(MaskDialog, CoversTheWindowAndFollowsItsSize)
{
    auto window = main_window();
    auto* under = new QPushButton(QStringLiteral("Beneath"), window.get());
    under->setGeometry(20, 20, 120, 40);
    under->show();

    QPointer<ProbeDialog> dialog = new ProbeDialog(window.get());
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(dialog->window_mask->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(dialog->content->objectName(), "root");
    EXPECT_EQ(dialog->content->geometry().center(), QRect(0, 0, 1000, 700).center());
    // What lies under the mask cannot be clicked.
    QWidget* hit = window->childAt(30, 30);
    EXPECT_TRUE(hit == dialog || dialog->isAncestorOf(hit));
    app_tests::save_screen(window.get(), "mask_dialog");

    window->resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 1400, 900));
    EXPECT_EQ(dialog->window_mask->size(), QSize(1400, 900));
    EXPECT_EQ(dialog->content->geometry().center(), QRect(0, 0, 1400, 900).center());

    // Aligned to the top, the panel moves there at once.
    dialog->set_content_alignment(Qt::AlignHCenter | Qt::AlignTop);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->content->y(), 0);
    dialog->close();
    flush_deletions();
}

// A progress dialog keeps its panel's shadow: it looks as the plain one, and is
// blurred again only when the panel's size changes, not when a label inside does.
TEST(MaskDialog, AKeptShadowLooksAsThePlainOneAndIsBlurredOncePerPanelSize)
{
    auto plain_window = main_window();
    auto kept_window = main_window();
    QPointer<ProbeDialog> plain = new ProbeDialog(plain_window.get());
    QPointer<ProbeDialog> kept = new ProbeDialog(kept_window.get());
    for (ProbeDialog* dialog : {plain.data(), kept.data()}) {
        dialog->content->setStyleSheet(QStringLiteral("clavory--DialogFrame { background: #333333; border-radius: 16px; }"));
        dialog->show();
    }
    kept->keep_shadow_while_panel_repaints();
    auto* shadow = qobject_cast<clavory::PanelShadowEffect*>(kept->content->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 60);
    EXPECT_EQ(shadow->offset(), QPointF(0, 10));
    EXPECT_EQ(shadow->color(), QColor(0, 0, 0, 100));
    QCoreApplication::processEvents();

    const auto same_picture = [&](const char* when) {
        const QImage a = plain_window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage b = kept_window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(a, b) << when;
    };
    same_picture("shown");
    const int made = shadow->shadows_made();
    EXPECT_GE(made, 1);

    for (int step = 0; step < 5; ++step) {
        for (ProbeDialog* dialog : {plain.data(), kept.data()})
            dialog->content->findChild<QLabel*>()->setText(QStringLiteral("%1 / 5").arg(step));
        same_picture("a label changed");
    }
    EXPECT_EQ(shadow->shadows_made(), made) << "a label's change blurred the panel again";

    for (ProbeDialog* dialog : {plain.data(), kept.data()}) {
        dialog->content->findChild<QLabel*>()->setFixedSize(320, 160);
        dialog->content->adjustSize();
    }
    QCoreApplication::processEvents();
    same_picture("the panel grew");
    EXPECT_GT(shadow->shadows_made(), made);

    plain->close();
    kept->close();
    flush_deletions();
}

// A tool window over the window (the clip information window) is put aside
// while a dialog shows and handed on to the dialog still showing when that one
// ends. A dialog destroyed with its window brings nothing back and touches
// nothing of the window going; one destroyed alone gives them back.
TEST(MaskDialog, ToolWindowsPutAsideGoWithTheirWindowOrComeBack)
{
    struct Row {
        const char* name;
        bool window_goes;  // else only the last dialog is destroyed
    };
    for (const Row row : {Row{"the window deleted under a handed-over message box", true},
                          Row{"the message box destroyed alone", false}}) {
        SCOPED_TRACE(row.name);
        auto window = main_window();
        auto* beneath = new QLabel(QStringLiteral("Beneath"), window.get());  // a child before the dialogs
        beneath->show();
        QPointer<QWidget> tool = new QWidget(window.get(), Qt::Tool);
        tool->resize(200, 120);
        tool->move(window->pos() + QPoint(300, 200));
        tool->show();
        const QPoint tool_at = tool->pos();

        QPointer<ProbeDialog> settings = new ProbeDialog(window.get());
        settings->show();
        ASSERT_FALSE(tool->isVisible()) << "not put aside";
        // As a settings save that fails: the box shows before the settings go.
        QPointer<clavory::MessageBox> box = clavory::MessageBox::show_write_failure(
            window.get(), QStringLiteral("The settings could not be saved"), QStringLiteral("/data/sync_settings.json"),
            QStringLiteral("Is a directory"));
        ASSERT_TRUE(box);
        settings->close();
        flush_deletions();
        EXPECT_FALSE(tool->isVisible()) << "came back under the box";

        if (row.window_goes) {
            window.reset();
            flush_deletions();
            EXPECT_FALSE(box);
            EXPECT_FALSE(tool);
            EXPECT_FALSE(DialogManager::instance().has_dialog_show());
            continue;
        }
        delete box.data();
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        flush_deletions();
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->isVisible());
        EXPECT_EQ(tool->pos(), tool_at);
    }
}

TEST(MaskDialog, NeedsAParent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this program afresh and dies before its temporary folders
    // could go: they lie in one of the test's, which goes with the test.
    QTemporaryDir child_temporary;
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(child_temporary.path()));
    // A debug build stops at the caller's error; a release build still shows and
    // ends the dialog cleanly, only without covering anything.
    EXPECT_DEBUG_DEATH(
        {
            QPointer<ProbeDialog> orphan = new ProbeDialog(nullptr);
            orphan->show();
            EXPECT_TRUE(DialogManager::instance().is_showing("ProbeDialog"));
            orphan->close();
            EXPECT_FALSE(DialogManager::instance().has_dialog_show());
            flush_deletions();
            EXPECT_FALSE(orphan);
        },
        "needs the window it covers");
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()

#include "test_mask_dialog.moc"
