// The message box: its text and OK button, shown without a modal loop or run
// with one.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/i18n_extensions.h"
#include "common/managers/dialog_manager.h"
#include "components/dialogs/message_box.h"

using clavory::DialogManager;
using clavory::MessageBox;

namespace {

using app_tests::make_main_window;

// All cases share one window and one dialog manager, so each box is closed by its own button
// before the next is made. A box left open would make the later checks on the manager fail for the
// wrong case.
TEST(MessageBox, ShowsTheTextAboveOneOkButton)
{
    auto window = make_main_window();
    const QString thanks = QStringLiteral("\U0001F60A") + QStringLiteral("Thank you for your feedback. We'll be in touch soon!");
    QString long_text;
    for (int i = 0; i < 12; ++i) long_text += QStringLiteral("The upload of the picture failed. ");
    const struct {
        const char* name;
        QString text;
    } cases[] = {{"thanks", thanks}, {"long", long_text}, {"empty", QString()}, {"markup", "<b>A001.mov</b>"}};

    // Set by the "thanks" case and compared in the "long" case, so "thanks" has to stay first.
    // With the order turned round, the long box would be measured against 0 and the check would
    // prove nothing.
    int short_height = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<MessageBox> box = new MessageBox(window.get(), c.text);
        box->show();
        // Lets the posted layout events run. Before that the label's width and the button's place
        // are not final.
        QCoreApplication::processEvents();
        auto* label = box->content->findChild<QLabel*>();
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        ASSERT_TRUE(label);
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(label->text(), c.text);
        // With plain text the "markup" case shows its tags as typed. Rich text would swallow them
        // and print a file name in bold.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_GE(label->width(), 380);
        EXPECT_EQ(buttons[0]->text(), clavory::I18nMixin::translate("export_wait_btn_ok"));
        EXPECT_EQ(buttons[0]->property("style").toString(), "primary");
        // 60 px between the text and the button, even for an empty text.
        EXPECT_EQ(buttons[0]->y() - label->geometry().bottom() - 1, 60);
        if (c.text == thanks) short_height = box->content->height();
        if (c.text == long_text) EXPECT_GT(box->content->height(), short_height);
        app_tests::save_screen(window.get(), QStringLiteral("message_box_%1").arg(c.name));

        // Shown without a loop: it stays until OK is pressed.
        EXPECT_TRUE(DialogManager::instance().is_showing("MessageBox"));
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        // The click ends the showing, but the object may still wait for its deletion. The pointer
        // turns null only once that has run.
        app_tests::flush_deletions();
        EXPECT_FALSE(box);
    }
}

TEST(MessageBox, RunModallyItReturnsRejectedOnOk)
{
    auto window = make_main_window();
    QPointer<MessageBox> box = new MessageBox(window.get(), QStringLiteral("Saved."));
    // exec() blocks, so the click has to be queued before it; the zero timer fires inside the
    // modal loop. The box is the timer's context, so no click comes if the box is already gone.
    QTimer::singleShot(0, box, [&] { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); });
    // OK ends the loop with Rejected. A caller that waits for Accepted from this button would
    // never get it.
    EXPECT_EQ(box->exec(), QDialog::Rejected);
    // The box is already deleted when exec() returns, with no flush as in the test above, so
    // nothing may be read from it afterwards.
    EXPECT_FALSE(box);
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
