#pragma once
// The feedback form: contact e-mail, issue or suggestion, the description with
// its pictures, and Submit, which posts the report to the maker's service. The
// e-mail and the description never reach the log.

#include <functional>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include "common/i18n_extensions.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace clavory {

class DescriptionEditView;
class ServiceRequest;

class Feedback : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    struct FeedbackType {
        static constexpr int Issues = 1;
        static constexpr int Suggestions = 2;
    };
    using Payload = QList<QPair<QString, QString>>;

    Feedback();
    ~Feedback() override;

    void _submit();
    void _form_update();
    void _reset();
    // One submission; `func` runs once when it has ended, before the thank-you box.
    void _send_feedback(std::function<void()> func, const QUrl& url, const Payload& payload);

    QLabel* _contact_email_label = nullptr;
    QLineEdit* _email_edit = nullptr;
    QButtonGroup* _feedback_type_group = nullptr;
    QRadioButton* _issues_radio_button = nullptr;
    QRadioButton* _suggestions_radio_button = nullptr;
    QLabel* _description_label = nullptr;
    DescriptionEditView* _edit = nullptr;
    QPushButton* _submit_button = nullptr;

protected:
    void _retranslate_ui() override;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _end_submission();

    QPointer<ServiceRequest> _request;
    std::function<void()> _pending;  // closes the loading dialog of the submission under way
};

}  // namespace clavory
