/*
 * Collects a report in a form, checks it and posts it, with one submission at a time. _submit()
 * builds the payload, opens a loading dialog and puts the function that closes it into _pending;
 * after 300 ms _send_feedback() posts the request, and its answer either clears the form or shows
 * a failure toast. _pending and _request together mark a submission as under way, so both must be
 * empty before another can start. Each way a submission ends, the destructor included, goes
 * through _end_submission(), which closes the dialog.
 */
#include "settings/feedback.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/data_collect/data_collector.h"
#include "common/utils/file_names.h"
#include "common/utils/platform.h"
#include "components/dialogs/loading_dialog.h"
#include "components/dialogs/message_box.h"
#include "components/notices/toast_manager.h"
#include "config.h"
#include "settings/description_edit_view.h"
#include "settings/feedback_requests.h"
#include "update/service_request.h"

namespace clavory {
namespace {

// 64 * 1024 = 65536, passed with the request options as the limit for the service's answer.
constexpr qint64 kAnswerLimit = 64 * 1024;

// The mark of a required field. The object name ties it to the "#star" rule in _set_style_sheet();
// the layout it is added to gives it a parent.
QLabel* star()
{
    auto* label = new QLabel(QStringLiteral("*"));
    label->setObjectName(QStringLiteral("star"));
    return label;
}

}  // namespace

Feedback::Feedback()
{
    _setup_ui();
    _set_style_sheet();
}

// The request is a child of this form and is deleted only later, by the base class, so it is
// disconnected first: its answer must not reach a form that is half gone. The loading dialog was
// made for the top window and could outlast the form, so it is closed here.
Feedback::~Feedback()
{
    if (_request) _request->disconnect(this);
    _end_submission();
}

// The text signals are connected before the submit button exists, although _form_update() uses it.
// That works because no text is set during the setup; _retranslate_ui(), called last, sets only
// placeholders on the two edits.
void Feedback::_setup_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 40, 40, 40);
    layout->setSpacing(0);

    auto* email_row = new QHBoxLayout;
    email_row->setContentsMargins(0, 0, 0, 0);
    email_row->setSpacing(0);
    email_row->addWidget(star());
    email_row->addSpacing(2);
    _contact_email_label = new QLabel;
    _contact_email_label->setObjectName(QStringLiteral("field"));
    email_row->addWidget(_contact_email_label, 1);
    layout->addLayout(email_row);
    layout->addSpacing(15);
    _email_edit = new QLineEdit;
    connect(_email_edit, &QLineEdit::textChanged, this, &Feedback::_form_update);
    layout->addWidget(_email_edit);
    layout->addSpacing(30);

    auto* type_row = new QHBoxLayout;
    type_row->setContentsMargins(0, 0, 0, 0);
    type_row->setSpacing(0);
    type_row->addWidget(star(), 0, Qt::AlignLeft);
    type_row->addSpacing(4);
    _feedback_type_group = new QButtonGroup(this);
    _feedback_type_group->setExclusive(true);
    _issues_radio_button = new QRadioButton;
    _issues_radio_button->setChecked(true);
    // The ids given to the group are what _submit() reads back through checkedId(). One button is
    // checked from the start and the group is exclusive, so there is a choice at all times.
    _feedback_type_group->addButton(_issues_radio_button, FeedbackType::Issues);
    type_row->addWidget(_issues_radio_button);
    type_row->addSpacing(100);
    _suggestions_radio_button = new QRadioButton;
    _feedback_type_group->addButton(_suggestions_radio_button, FeedbackType::Suggestions);
    type_row->addWidget(_suggestions_radio_button);
    type_row->addStretch(1);
    layout->addLayout(type_row);
    layout->addSpacing(30);

    auto* description_row = new QHBoxLayout;
    description_row->setContentsMargins(0, 0, 0, 0);
    description_row->setSpacing(0);
    description_row->addWidget(star());
    description_row->addSpacing(2);
    _description_label = new QLabel;
    _description_label->setObjectName(QStringLiteral("field"));
    description_row->addWidget(_description_label, 1);
    layout->addLayout(description_row);
    layout->addSpacing(15);
    _edit = new DescriptionEditView;
    connect(_edit->edit(), &QPlainTextEdit::textChanged, this, &Feedback::_form_update);
    _edit->setFixedHeight(DescriptionEditView::kHeight);
    layout->addWidget(_edit);
    layout->addStretch(1);

    _submit_button = new QPushButton;
    connect(_submit_button, &QPushButton::clicked, this, &Feedback::_submit);
    _submit_button->setEnabled(false);
    // Matches the [style="primary"] selector in the style sheet below, which dims the button while
    // it is disabled.
    _submit_button->setProperty("style", QStringLiteral("primary"));
    layout->addWidget(_submit_button, 0, Qt::AlignHCenter | Qt::AlignBottom);
    _retranslate_ui();
}

void Feedback::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "#star { font-size: 16px; font-weight: 500; color: rgba(255, 191, 0, 1); }"
        "#field { font-size: 16px; font-weight: 700; color: rgba(153, 152, 147, 1); }"
        "QLineEdit { font-size: 14px; color: rgba(204, 204, 204, 1); placeholder-text-color: #787878; }"
        "QPushButton[style=\"primary\"]:disabled { background: rgba(255, 191, 0, 0.3); color: rgba(0, 0, 0, 0.3); }"
        "QRadioButton { font-size: 14px; font-weight: 400; color: rgba(204, 204, 204, 1); }"));
}

void Feedback::_retranslate_ui()
{
    _contact_email_label->setText(translate("setting_contact_email"));
    _issues_radio_button->setText(translate("setting_feedback_encountered_issue"));
    _suggestions_radio_button->setText(translate("setting_feedback_usage_suggestion"));
    _description_label->setText(translate("setting_feedback_problem_description"));
    _submit_button->setText(translate("setting_feedback_btn_submit"));
    // The translation may carry a line break as the two characters backslash and n; they become
    // one real newline here.
    _edit->set_placeholder_text(
        translate("setting_feedback_problem_description_text").replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    _email_edit->setPlaceholderText(translate("setting_contact_email_text"));
}

// Asks only that both fields hold text. The form of the e-mail address is judged in _submit(), so
// a mistyped address still leaves the button enabled.
void Feedback::_form_update()
{
    _submit_button->setEnabled(!_email_edit->text().isEmpty() && !_edit->text().isEmpty());
}

// Emptying the fields fires textChanged, so _form_update() disables the submit button again
// without a call here.
void Feedback::_reset()
{
    _email_edit->setText(QString());
    _issues_radio_button->setChecked(true);
    _edit->edit()->setPlainText(QString());
    _edit->reset();
}

void Feedback::_submit()
{
    QWidget* top = window();
    if (!validate_email(_email_edit->text())) {
        ToastManager::instance().show(QStringLiteral("email error"), top);
        return;
    }
    // _pending covers the 300 ms before the request exists, _request the time from then until the
    // finished request is really deleted.
    if (_request || _pending) return;  // a submission is under way
    const ServiceEndpoint endpoint = service_endpoint();
    if (endpoint.base.isEmpty()) {
        ToastManager::instance().show(translate("setting_feedback_no_service"), top);
        return;
    }
    const QUrl url = endpoint.resolved(QStringLiteral("feedback/submit/?device=%1").arg(machine_id()));
    const QString subject = _feedback_type_group->checkedId() == FeedbackType::Issues ? QStringLiteral("issues")
                                                                                    : QStringLiteral("suggestions");
    // Joined with commas into a single field: two entries a and b are sent as "a,b", no pictures
    // as an empty value.
    const QStringList images = _edit->images();
    // Built now and copied into the timer's function, so typing during the delay does not change
    // what is sent.
    const Payload payload{{QStringLiteral("email"), _email_edit->text()},
                          {QStringLiteral("subject"), subject},
                          {QStringLiteral("content"), _edit->text()},
                          {QStringLiteral("platform"), QString::number(machine_id())},
                          {QStringLiteral("product"), QString::number(product_id())},
                          {QStringLiteral("file_urls"), images.join(QLatin1Char(','))},
                          {QStringLiteral("product_version"), QString::fromUtf8(VERSION)}};
    // The address and the description are the user's own: only their shape is logged.
    app_log::info("post feedback data subject {} content length {} pictures {}", subject, _edit->text().size(), images.size());
    // A guarded pointer, since the dialog may be destroyed before the submission ends; closing it
    // is then skipped.
    QPointer<LoadingDialog> loading = new LoadingDialog(top, translate("setting_feedback_picture_uploading"));
    loading->show();
    _pending = [loading] {
        if (loading) loading->close();
    };
    // With this form as its context the timer's function is dropped if the form is destroyed
    // first. Taking _pending out hands the closing function to _send_feedback(), which stores it
    // again; if it was used up already, nothing is sent.
    QTimer::singleShot(300, this, [this, url, payload] {
        auto func = std::exchange(_pending, {});
        if (func) _send_feedback(func, url, payload);
    });
    // Called at once, before the answer is known, so it also covers submissions that fail later.
    DataCollector::instance().feedback(_email_edit->text(), subject, _edit->text(), images);
}

void Feedback::_send_feedback(std::function<void()> func, const QUrl& url, const Payload& payload)
{
    _pending = std::move(func);
    _request = new ServiceRequest(ServiceRequest::options_for(service_endpoint(), kAnswerLimit), this);
    connect(_request, &ServiceRequest::finished, this, [this](const ServiceReply& reply) {
        QWidget* top = window();
        // Three things must hold: the transport succeeded, the HTTP status is 200 and the JSON
        // body itself reports 200. HTTP 200 with the body {"status": 500} is therefore a failure,
        // and what the user typed stays in the form for another try.
        const bool accepted = reply.ok() && reply.status == 200 && service_accepted(reply.body);
        if (!reply.ok()) app_log::error("feedback request failed, {}", reply.error);
        else if (reply.status == 200 && !accepted) app_log::error("feedback answer not understood");
        if (accepted) _reset();
        else ToastManager::instance().show(translate("setting_feedback_submit_failed_toast"), top);
        // This runs inside the request's own signal, so deleting it directly would destroy the
        // sender during its call. _request turns null once the event loop has deleted it.
        _request->deleteLater();
        _end_submission();
        if (accepted) {
            auto* thanks = new MessageBox(top, QStringLiteral("😊") + translate("setting_feedback_submit_success_popup"));
            thanks->show();
        }
    });
    // Posted last, after the connection is made, so that no answer can arrive unheard.
    _request->post(url, form_body(payload), "application/x-www-form-urlencoded");
}

// Empties _pending before calling the function, so a second or nested call finds nothing and the
// dialog is closed once.
void Feedback::_end_submission()
{
    if (auto func = std::exchange(_pending, {})) func();
}

}  // namespace clavory
