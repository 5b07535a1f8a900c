// The feedback form against a loopback service: Submit's state, the text limit
// that keeps what follows the cursor and never splits a surrogate pair, the
// picture checks and uploads, the submission with its encoded fields, refusals
// and what reaches the log. Leaves the form with pictures in the gallery.

#include <cstdlib>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "app_test_support.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "components/button.h"
#include "components/dialogs/loading_dialog.h"
#include "components/dialogs/message_box.h"
#include "components/notices/toast_manager.h"
#include "dialog_test_host.h"
#include "settings/description_edit_view.h"
#include "settings/feedback.h"
#include "settings/feedback_requests.h"
#include "settings/image_chooser.h"
#include "settings/upload_image.h"
#include "update_test_support.h"

namespace {

using namespace clavory;
using test_support::LoopbackHttpsServer;
using Response = LoopbackHttpsServer::Response;

using update_tests::json;

// Types into and clicks the real form while a local HTTPS server plays the service, so a test can
// check both what the user sees and what was sent. SetUp starts the server, points the service at
// it and registers two routes whose answers are fixture members; a test scripts the next reply by
// changing a member. Pictures come from a replaced chooser that returns the path in `chosen`.
// Requests run asynchronously, so tests wait for the loading dialog to go or a field to change
// before they look.
TEST(DescriptionLimit, KeepsTheTextAfterTheCursorAndWholeCodePoints)
{
    // One code point but two UTF-16 code units, which is what sets the two ways of counting apart
    // below.
    const QString face = QString::fromUtf8("😀");
    // The limit counts code points, the cursor counts code units. In the mid-text paste 495
    // characters leave room for 5 of the 10, and the cursor ends at 250 + 5 = 255. In the last
    // case 498 leave room for two of three faces: 500 code points, 502 units, with the cursor at
    // 10 + 4 = 14.
    const struct {
        const char* name;
        QString before;
        int at;  // where the insertion goes; -1: the end
        QString inserted;
        QString after;
        int cursor;
    } cases[] = {
        {"paste into empty", "", -1, QString(600, 'a'), QString(500, 'a'), 500},
        {"typing at the limit", QString(500, 'a'), -1, "b", QString(500, 'a'), 500},
        {"paste mid-text", QString(250, 'A') + QString(245, 'B'), 250, QString(10, 'x'),
         QString(250, 'A') + QString(5, 'x') + QString(245, 'B'), 255},
        {"surrogate pairs", QString(499, 'a'), -1, face + face, QString(499, 'a') + face, 501},
        {"pair cut mid-text", QString(498, 'a'), 10, face + face + face, QString(10, 'a') + face + face + QString(488, 'a'), 14},
    };
    for (const auto& c : cases) {
        DescriptionEditView view;
        view.edit()->setPlainText(c.before);
        QTextCursor cursor = view.edit()->textCursor();
        cursor.setPosition(c.at < 0 ? c.before.size() : c.at);
        view.edit()->setTextCursor(cursor);
        // Inserts at the cursor, as typing or pasting would. What exceeds the limit must be taken
        // from the insertion and not from the end of the text.
        view.edit()->insertPlainText(c.inserted);
        EXPECT_EQ(view.text(), c.after) << c.name;
        EXPECT_EQ(view.edit()->textCursor().position(), c.cursor) << c.name;
    }
}

TEST(FeedbackPieces, FormBodyAndAnswers)
{
    // A plus has to become %2B, since form decoders read a bare plus as a space; spaces are sent
    // as %20, the line break as %0A and the Chinese character as its three UTF-8 bytes.
    EXPECT_EQ(form_body({{"email", "a+b@x.example"}, {"content", "1 & 2 = 3\n中"}}),
              "email=a%2Bb%40x.example&content=1%20%26%202%20%3D%203%0A%E4%B8%AD");
    EXPECT_TRUE(service_accepted(R"({"status":200})"));
    // The status must be the number 200; the same digits as a string count as a refusal.
    EXPECT_FALSE(service_accepted(R"({"status":"200"})"));
    EXPECT_FALSE(service_accepted("<html>"));
    EXPECT_EQ(uploaded_address(R"({"status":200,"file_url":"https://127.0.0.1/p/1.png"})"), "https://127.0.0.1/p/1.png");
    // An accepted answer without an address gives an empty optional, not an empty string.
    EXPECT_FALSE(uploaded_address(R"({"status":200})").has_value());
}

class FeedbackForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // Made after the server has started, because it takes the running server as its target.
        service = std::make_unique<update_tests::ServiceAt>(server);
        // The language belongs to a shared instance, and the tests compare English texts, so each
        // one starts by setting it.
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 900, 640));
        form = new Feedback;
        form->setParent(window.get());
        form->setGeometry(window->rect());
        form->show();
        // The previous chooser is kept for TearDown. The lambda reads `chosen` only when the form
        // asks for a picture, so a test may change it between clicks.
        chooser_before = set_image_chooser([this](QWidget*) { return chosen; });
        // Counts each upload that arrives, refused ones too. While upload_answer keeps its empty
        // body, the reply is built from the count, so the first picture becomes 1.png and the
        // second 2.png; any other answer is returned as it stands.
        server.route("POST", "/api/feedback/singleUpload/", [this](const LoopbackHttpsServer::Request&) {
            ++uploads;
            return upload_answer.status == 200 && upload_answer.body.isEmpty()
                       ? json("{\"status\":200,\"file_url\":\"https://127.0.0.1/pictures/" + QByteArray::number(uploads) + ".png\"}")
                       : upload_answer;
        });
        server.route("POST", "/api/feedback/submit/", [this](const LoopbackHttpsServer::Request&) { return submit_answer; });
    }
    void TearDown() override
    {
        // The replacement refers to this fixture, so it has to go before the fixture does.
        set_image_chooser(chooser_before);
        // Deleting the form takes it out of its parent's children, so the window does not delete
        // it a second time.
        delete form;
        app_tests::flush_deletions();
    }

    // Writes a square of one colour into the temporary folder; the format follows from the name's
    // ending.
    QString picture(const QString& name, int size = 40)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    bool loading_shown() const
    {
        // Only visible dialogs count, since a finished one may remain a child of the window for a
        // while.
        for (auto* dialog : window->findChildren<LoadingDialog*>())
            if (dialog->isVisible()) return true;
        return false;
    }
    // Adds the picture at `path` and waits until the attempt has ended.
    void add(const QString& path)
    {
        // Set before the click, because the chooser reads it during the click.
        chosen = path;
        const qsizetype before = server.requests().size();
        form->_edit->_add_button->click();
        // A picture refused without an upload shows no loading dialog, in which case this wait
        // ends at once.
        QTest::qWaitFor([&] { return !loading_shown(); }, 10000);
        QTest::qWait(20);
        (void)before;
    }
    void fill(const QString& email, const QString& text)
    {
        form->_email_edit->setText(email);
        form->_edit->edit()->setPlainText(text);
    }
    QUrlQuery submitted() const
    {
        // Goes backwards so that the latest submission is found, past any uploads and earlier
        // attempts. With none sent the result is an empty query.
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->url.path() == "/api/feedback/submit/") return QUrlQuery(QString::fromUtf8(it->body));
        return {};
    }
    QString toast() const
    {
        return ToastManager::instance().info_bar ? ToastManager::instance().info_bar->content : QString();
    }

    LoopbackHttpsServer server;
    std::unique_ptr<update_tests::ServiceAt> service;
    std::unique_ptr<QWidget> window;
    Feedback* form = nullptr;
    ImageChooser chooser_before;
    QTemporaryDir folder;
    QString chosen;
    int uploads = 0;
    Response upload_answer = json("");
    Response submit_answer = json(R"({"status":200})");
};

// The description's hint shows its four lines whole in either language (the
// Chinese lines stand taller), with ground under the last, and the strip of
// pictures keeps room for its thumbnails.
TEST_F(FeedbackForm, TheDescriptionHintShowsItsFourLinesWhole)
{
    for (const int language : {LanguageManager::Language::Chinese, LanguageManager::Language::English}) {
        SCOPED_TRACE(language);
        LanguageManager::instance().set_language(language, false);
        QCoreApplication::processEvents();
        QPlainTextEdit* editor = form->_edit->edit();
        // The hint is drawn only while the editor is empty, so any text here would make the
        // picture meaningless.
        ASSERT_TRUE(editor->toPlainText().isEmpty());
        ASSERT_EQ(editor->placeholderText().count('\n'), 3);
        // The rows of the viewport that hold letters, in bands of lines.
        const QImage shown = editor->viewport()->grab().toImage();
        // A pixel by the lower right corner serves as the background colour, a spot the hint's
        // lines are expected to leave free.
        const QRgb ground = shown.pixel(shown.width() - 2, shown.height() - 1);
        int bands = 0, last_row = -1;
        bool in_band = false;
        // Scans row by row. A band begins at a lettered row that follows a blank one, so rows of
        // blank, ink, ink, blank, ink count as two bands. A grey difference of 30 or less is
        // ignored, which keeps faint edges of letters from joining two lines.
        for (int y = 0; y < shown.height(); ++y) {
            bool letters = false;
            for (int x = 0; x < shown.width() && !letters; ++x)
                letters = std::abs(qGray(shown.pixel(x, y)) - qGray(ground)) > 30;
            if (letters && !in_band) ++bands;
            if (letters) last_row = y;
            in_band = letters;
        }
        EXPECT_EQ(bands, 4);
        // At least two blank rows must follow the last letters: in a picture 100 high, the last
        // lettered row may be 97 at most.
        EXPECT_LT(last_row, shown.height() - 2) << "the last line is cut";
        EXPECT_GE(form->_edit->_scroll_area->height(), 60);
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

TEST_F(FeedbackForm, SubmitFollowsBothTexts)
{
    EXPECT_FALSE(form->_submit_button->isEnabled());
    EXPECT_TRUE(form->_issues_radio_button->isChecked());
    form->_email_edit->setText("a@b.example");
    EXPECT_FALSE(form->_submit_button->isEnabled());
    // Spaces alone are enough to enable Submit; the button asks only that neither field is empty.
    form->_edit->edit()->setPlainText("   ");
    EXPECT_TRUE(form->_submit_button->isEnabled());
    form->_email_edit->clear();
    EXPECT_FALSE(form->_submit_button->isEnabled());

    // An address that is not one is refused before anything is sent.
    fill("not an address", "text");
    form->_submit_button->click();
    EXPECT_EQ(toast(), "email error");
    // A request would arrive some time after the click, so an empty list means something only
    // after a pause.
    QTest::qWait(400);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedbackForm, PicturesAreCheckedAndUploadedUnderTheirBaseName)
{
    const QString good = picture("shot.png");
    QFile big(folder.filePath("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QFile(good).open(QIODevice::ReadOnly) ? QByteArray() : QByteArray());
    // Grows the file to exactly the limit, which must already be refused. No picture was written
    // to it, so the size message also shows that the size is checked before the content.
    big.resize(DescriptionEditView::IMAGE_SIZE_LIMIT);
    big.close();
    QFile text(folder.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    // Points to the picture that is accepted further down, so it can only be refused for being a
    // link.
    ASSERT_TRUE(QFile::link(good, folder.filePath("link.png")));

    const struct {
        const char* name;
        QString path;
        const char* toast;
    } refused[] = {
        {"5 MiB", big.fileName(), "setting_feedback_picture_limit_5mb"},
        {"not a picture", text.fileName(), "setting_feedback_picture_upload_failed"},
        {"a link", folder.filePath("link.png"), "setting_feedback_picture_upload_failed"},
    };
    for (const auto& c : refused) {
        add(c.path);
        EXPECT_EQ(toast(), I18nMixin::translate(c.toast)) << c.name;
        // The count is kept by the server's route, so zero shows that the file was turned down
        // before anything was sent.
        EXPECT_EQ(uploads, 0) << c.name;
    }
    add(good);
    ASSERT_EQ(form->_edit->images(), QStringList({"https://127.0.0.1/pictures/1.png"}));
    const QByteArray body = server.requests().back().body;
    // The file's own name goes out with the upload, but the folder it came from must not appear
    // anywhere in the body.
    EXPECT_TRUE(body.contains("name=\"upload_file\"; filename=\"shot.png\""));
    EXPECT_FALSE(body.contains(folder.path().toUtf8()));
    EXPECT_EQ(form->_edit->_images_label->text(), "1/9");

    // Answers the service refuses add nothing.
    for (const Response& answer : {json("{}", 500), json(R"({"status":"200","file_url":"x"})"), json("<html>")}) {
        // Each answer fails in its own way: an HTTP error, a status that is a string, and a body
        // that is not JSON. The picture is good each time, so only the answer can cause the
        // refusal.
        upload_answer = answer;
        add(good);
        EXPECT_EQ(toast(), I18nMixin::translate("setting_feedback_picture_upload_failed"));
        EXPECT_EQ(form->_edit->images().size(), 1);
    }
}

TEST_F(FeedbackForm, SubmissionSendsEncodedFieldsAndLogsNothingPersonal)
{
    add(picture("one.png"));
    add(picture("two.png"));
    add(picture("three.png"));
    ASSERT_EQ(form->_edit->images().size(), 3);
    // The second picture removed: the others stay in upload order.
    auto thumbnails = form->_edit->findChildren<UploadImage*>();
    // findChildren() returned a list of its own, so the walk is not disturbed when a thumbnail
    // leaves the form.
    for (auto* thumbnail : thumbnails)
        if (thumbnail->url().endsWith("/2.png")) thumbnail->delete_button()->click();
    EXPECT_EQ(form->_edit->images(), QStringList({"https://127.0.0.1/pictures/1.png", "https://127.0.0.1/pictures/3.png"}));

    form->_email_edit->setText("editor@studio.example");
    QCoreApplication::processEvents();
    // A thumbnail's delete button shows its glyph alone over the picture.
    for (auto* thumbnail : form->_edit->findChildren<UploadImage*>())
        EXPECT_TRUE(app_tests::corner_is_clear(thumbnail->delete_button()));
    app_tests::save_screen(window.get(), "feedback_form_pictures_en");
    LanguageManager::instance().set_language(LanguageManager::Language::Chinese, false);
    // Lets the widgets handle the language change before their texts are read and the picture is
    // taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->_email_edit->text(), "editor@studio.example");  // a language change keeps what was typed
    EXPECT_EQ(form->_edit->_images_label->text(), "2/9");
    app_tests::save_screen(window.get(), "feedback_form_pictures_zh");
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    QCoreApplication::processEvents();

    // Refusals keep the form as it is.
    const QString description = "Crash on import\nsteps: 1+1 & more";
    for (const Response& answer : {json("{}", 500), json(R"({"status":"200"})"), json("not json")}) {
        submit_answer = answer;
        fill("editor+test@studio.example", description);
        // Not the default choice, so the subject sent later shows that the button was really read.
        form->_suggestions_radio_button->setChecked(true);
        form->_submit_button->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loading_shown(); }, 10000));
        // The toast may appear a little after the loading dialog has gone, so it gets a wait of
        // its own.
        QTest::qWaitFor([&] { return toast() == I18nMixin::translate("setting_feedback_submit_failed_toast"); }, 5000);
        EXPECT_EQ(toast(), I18nMixin::translate("setting_feedback_submit_failed_toast"));
        EXPECT_EQ(form->_email_edit->text(), "editor+test@studio.example");
        EXPECT_EQ(form->_edit->images().size(), 2);
    }

    submit_answer = json(R"({"status":200})");
    // Capturing starts just before the accepted submission, so the log checks below cover that one
    // alone.
    update_tests::LogCapture log;
    // The fields are not filled again: what is sent now is exactly what the form kept through the
    // three refusals.
    form->_submit_button->click();
    // The form empties its fields only on success, so the cleared address marks the end of the
    // submission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->_email_edit->text().isEmpty(); }, 10000));
    const QUrlQuery fields = submitted();
    // The query may keep some characters, such as the plus, in their escaped form, so the value is
    // decoded fully before it is compared.
    EXPECT_EQ(fields.queryItemValue("email", QUrl::FullyDecoded), "editor+test@studio.example");
    EXPECT_EQ(fields.queryItemValue("subject"), "suggestions");
    EXPECT_EQ(fields.queryItemValue("content", QUrl::FullyDecoded), description);
    EXPECT_EQ(fields.queryItemValue("platform"), "6");
    EXPECT_EQ(fields.queryItemValue("product"), "4");
    // The addresses are joined by commas in upload order, without the picture that was removed.
    EXPECT_EQ(fields.queryItemValue("file_urls", QUrl::FullyDecoded),
              "https://127.0.0.1/pictures/1.png,https://127.0.0.1/pictures/3.png");
    EXPECT_EQ(fields.queryItemValue("product_version"), "1.9.19");
    EXPECT_EQ(server.requests().back().target, "/api/feedback/submit/?device=6");

    // After a success the form is back at its starting state, with the default subject chosen and
    // Submit disabled because its fields are empty.
    EXPECT_FALSE(form->_submit_button->isEnabled());
    EXPECT_TRUE(form->_issues_radio_button->isChecked());
    EXPECT_TRUE(form->_edit->images().isEmpty());
    EXPECT_EQ(form->_edit->_images_label->text(), "Upload pictures(5M max)");
    EXPECT_FALSE(loading_shown());
    EXPECT_FALSE(window->findChildren<MessageBox*>().isEmpty());
    EXPECT_FALSE(log.contains("editor+test"));
    EXPECT_FALSE(log.contains("Crash on import"));
    // Shows that the capture was working; with an empty log the two checks above would pass
    // without proving anything.
    EXPECT_TRUE(log.contains("post feedback data"));
}

TEST_F(FeedbackForm, NoServiceSendsNothingAndSaysSo)
{
    // Empties the base address that SetUp had set. The server keeps running, so it would record a
    // request if one were sent after all.
    update_tests::ServiceAt::change([](ServiceEndpoint& e) { e.base = QUrl(); });
    fill("a@b.example", "text");
    form->_submit_button->click();
    EXPECT_EQ(toast(), I18nMixin::translate("setting_feedback_no_service"));
    // The picture itself is good, so it is the absent service that stops the upload.
    add(picture("p.png"));
    EXPECT_EQ(toast(), I18nMixin::translate("setting_feedback_no_service"));
    QTest::qWait(400);
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
