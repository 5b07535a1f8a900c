#pragma once
// The problem description of the feedback form: a plain-text editor held to 500
// code points and, under a line, a sideways strip of up to nine pictures, each
// uploaded to the maker's service as soon as it is picked.

#include <functional>

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include "common/i18n_extensions.h"
#include "settings/feedback_requests.h"

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace clavory {

class Button;
class ServiceRequest;

class DescriptionEditView : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    static constexpr int MAXIMUM_COUNT = 9;
    static constexpr int MAXIMUM_TEXT_LENGTH = 500;
    static constexpr qint64 IMAGE_SIZE_LIMIT = 5242880;
    // The height the form gives the view, with the editor's part of it.
    static constexpr int kHeight = 204;
    static constexpr int kEditorHeight = 80;

    DescriptionEditView();
    ~DescriptionEditView() override;

    QString text() const;
    QPlainTextEdit* edit() const { return _edit; }
    // Shows `text` while the editor is empty; the editor (and the view with it)
    // grows to show all its lines in the editor's letters.
    void set_placeholder_text(const QString& text);
    // The service addresses of the uploaded pictures, oldest first.
    const QStringList& images() const { return _images; }
    void reset();

    void _add_images();
    // Uploads one checked picture; `func` runs once when the attempt has ended.
    void _upload(std::function<void()> func, const QString& file_name, const Attachment& attachment);
    void _on_delete(QWidget* sender);
    void _update();

    QScrollArea* _scroll_area = nullptr;
    QHBoxLayout* _images_layout = nullptr;
    Button* _add_button = nullptr;
    QLabel* _images_label = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void _retranslate_ui() override { _update(); }

private:
    void _setup_ui();
    void _set_style_sheet();
    void _on_text_changed();
    void _fit_editor_to_placeholder();
    void _end_upload();

    QPlainTextEdit* _edit = nullptr;
    QStringList _images;
    QPointer<ServiceRequest> _request;
    std::function<void()> _pending;  // closes the loading dialog of the upload under way
};

}  // namespace clavory
