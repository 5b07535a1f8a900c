#include "settings/description_edit_view.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "components/button.h"
#include "components/dialogs/loading_dialog.h"
#include "components/horizontal_line.h"
#include "components/notices/toast_manager.h"
#include "settings/image_chooser.h"
#include "settings/upload_image.h"
#include "update/service_request.h"

namespace clavory {
namespace {

constexpr qint64 kAnswerLimit = 64 * 1024;

qsizetype code_points(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

// The position `count` code points before `from`, never inside a surrogate pair.
qsizetype back_by(const QString& text, qsizetype from, qsizetype& count)
{
    while (count > 0 && from > 0) {
        --from;
        if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate()) --from;
        --count;
    }
    return from;
}

// The header value of a file name: quotes and line breaks cannot break out of it.
QString quoted_file_name(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('"'), QLatin1Char('_'));
    name.replace(QLatin1Char('\r'), QLatin1Char('_')).replace(QLatin1Char('\n'), QLatin1Char('_'));
    return name;
}

}  // namespace

DescriptionEditView::DescriptionEditView()
{
    _setup_ui();
    _set_style_sheet();
}

DescriptionEditView::~DescriptionEditView()
{
    if (_request) _request->disconnect(this);
    _end_upload();
}

void DescriptionEditView::_setup_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 2);
    layout->setSpacing(0);
    _edit = new QPlainTextEdit;
    _edit->setPlaceholderText(QStringLiteral("Please describe the issue you encountered:\n1.Opened a feature or setting.\n"
                                             "2.Problem during an action.\n3.Any additional details."));
    connect(_edit, &QPlainTextEdit::textChanged, this, &DescriptionEditView::_on_text_changed);
    _edit->setMaximumHeight(kEditorHeight);
    layout->addWidget(_edit);
    layout->addSpacing(19);
    layout->addWidget(new HorizontalLine);
    layout->addSpacing(15);

    _scroll_area = new QScrollArea;
    _scroll_area->installEventFilter(this);
    _scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll_area->setWidgetResizable(true);
    auto* strip = new QWidget;
    strip->setContentsMargins(15, 0, 15, 0);
    strip->setObjectName(QStringLiteral("images"));
    _scroll_area->setWidget(strip);
    _images_layout = new QHBoxLayout(strip);
    _images_layout->setAlignment(Qt::AlignTop);
    _images_layout->setContentsMargins(0, 0, 0, 0);
    _images_layout->setSpacing(10);
    _add_button = new Button(QString());
    _add_button->setObjectName(QStringLiteral("add"));
    connect(_add_button, &QPushButton::clicked, this, &DescriptionEditView::_add_images);
    _images_label = new QLabel(QStringLiteral("Upload a picture(5M max)"));
    _images_label->setObjectName(QStringLiteral("placeholder"));
    _images_layout->addWidget(_add_button);
    _images_layout->addWidget(_images_label);
    _images_layout->addStretch(1);
    layout->addWidget(_scroll_area);
    _retranslate_ui();
}

void DescriptionEditView::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "clavory--DescriptionEditView { background: rgba(64, 64, 64, 1); border-radius: 8px; }"
        "#add { width: 60px; height: 60px; image: url(:/images/personal_feedback_picture_add.svg);"
        " background: transparent; outline: none; border: none; }"
        "QScrollArea { background: transparent; }"
        "#images { background: transparent; }"
        "#placeholder { font-size: 14px; color: #787878; }"
        "QPlainTextEdit { font-size: 14px; line-height: 20px; color: rgba(204, 204, 204, 1);"
        " selection-background-color: rgba(255, 191, 0, 1); margin: 0px 15px; background: transparent;"
        " border: none; }"
        "clavory--HorizontalLine { color: rgba(255, 255, 255, 0.1); margin: 0px 15px; }"
        "clavory--UploadImage { width: 60px; height: 60px; border-radius: 8px; }"));
}

QString DescriptionEditView::text() const { return _edit->toPlainText(); }

void DescriptionEditView::_on_text_changed()
{
    const QString text = _edit->toPlainText();
    qsizetype excess = code_points(text) - MAXIMUM_TEXT_LENGTH;
    if (excess <= 0) return;
    // What was just typed or pasted stands before the cursor: it gives way, and
    // the text after the cursor stays.
    const qsizetype position = _edit->textCursor().position();
    const qsizetype cut = back_by(text, position, excess);
    QString kept = text.left(cut) + text.mid(position);
    if (excess > 0) {  // the cursor stood too near the start: the end gives way too
        qsizetype end = kept.size();
        end = back_by(kept, end, excess);
        kept.truncate(end);
    }
    _edit->setPlainText(kept);
    QTextCursor cursor = _edit->textCursor();
    cursor.setPosition(std::min<qsizetype>(cut, kept.size()));
    _edit->setTextCursor(cursor);
}

void DescriptionEditView::set_placeholder_text(const QString& text)
{
    _edit->setPlaceholderText(text);
    _fit_editor_to_placeholder();
}

// The style sheets that reach the editor are known once the view stands in its
// window: its padding and letters are measured again then.
void DescriptionEditView::showEvent(QShowEvent* event)
{
    _fit_editor_to_placeholder();
    QFrame::showEvent(event);
}

void DescriptionEditView::_fit_editor_to_placeholder()
{
    // Chinese lines stand taller than Latin ones: each line is measured with
    // the fonts that draw it, the editor's own font and its fallbacks.
    _edit->ensurePolished();
    qreal lines = 0;
    for (const QString& line : _edit->placeholderText().split(QLatin1Char('\n'))) {
        QTextLayout layout(line, _edit->font());
        layout.beginLayout();
        QTextLine text_line = layout.createLine();
        text_line.setLineWidth(QWIDGETSIZE_MAX);
        lines += text_line.height();
        layout.endLayout();
    }
    const QMargins frame = _edit->contentsMargins();
    const int needed =
        static_cast<int>(std::ceil(lines + 2 * _edit->document()->documentMargin())) + frame.top() + frame.bottom();
    const int editor = std::max(kEditorHeight, needed);
    _edit->setMaximumHeight(editor);
    setFixedHeight(kHeight + editor - kEditorHeight);
}

bool DescriptionEditView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _scroll_area) {
        QScrollBar* bar = _scroll_area->horizontalScrollBar();
        if (event->type() == QEvent::Wheel) {
            const int value = bar->value() - static_cast<QWheelEvent*>(event)->angleDelta().y();
            bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
        } else if (event->type() == QEvent::Paint) {
            const int w = static_cast<int>(std::nearbyint(_scroll_area->width() / 4.0));
            bar->resize(w, 2);
            bar->move((_scroll_area->width() - w) / 2, bar->y());
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DescriptionEditView::_update()
{
    const qsizetype n = _images.size();
    _images_label->setText(n > 0 ? QStringLiteral("%1/%2").arg(n).arg(MAXIMUM_COUNT)
                                 : translate("setting_feedback_problem_upload_pictures"));
    _add_button->setVisible(n != MAXIMUM_COUNT);
}

void DescriptionEditView::_add_images()
{
    app_log::info("start add image");
    if (_images.size() + 1 > MAXIMUM_COUNT) {
        app_log::info("images count is greater than {}", MAXIMUM_COUNT);
        return;
    }
    if (_request) return;  // one upload at a time
    QWidget* top = window();
    const QString path = choose_image(top);
    if (path.isEmpty()) {
        app_log::info("choose empty file");
        return;
    }
    QPointer<LoadingDialog> loading = new LoadingDialog(top, translate("setting_feedback_picture_uploading"));
    loading->show();
    const auto close_loading = [loading] {
        if (loading) loading->close();
    };
    const Attachment attachment = read_attachment(path, IMAGE_SIZE_LIMIT);
    if (!attachment.refusal_key.isEmpty()) {
        ToastManager::instance().show(translate(attachment.refusal_key), top);
        close_loading();
        return;
    }
    _pending = close_loading;
    QTimer::singleShot(300, this, [this, path, attachment] {
        auto func = std::exchange(_pending, {});
        if (func) _upload(func, path, attachment);
    });
}

void DescriptionEditView::_upload(std::function<void()> func, const QString& file_name, const Attachment& attachment)
{
    QWidget* top = window();
    const ServiceEndpoint endpoint = service_endpoint();
    if (endpoint.base.isEmpty()) {
        ToastManager::instance().show(translate("setting_feedback_no_service"), top);
        func();
        return;
    }
    const QUrl url = endpoint.resolved(QStringLiteral("feedback/singleUpload/?device=%1").arg(machine_id()));
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"upload_file\"; filename=\"%1\"").arg(quoted_file_name(attachment.upload_name)));
    part.setBody(attachment.bytes);
    multipart->append(part);

    _pending = std::move(func);
    _request = new ServiceRequest(ServiceRequest::options_for(endpoint, kAnswerLimit), this);
    connect(_request, &ServiceRequest::finished, this, [this, file_name, attachment](const ServiceReply& reply) {
        QWidget* top = window();
        const std::optional<QString> address = reply.ok() && reply.status == 200 ? uploaded_address(reply.body) : std::nullopt;
        if (!reply.ok()) app_log::error("upload image request failed, {}", reply.error);
        if (address) {
            auto* thumbnail = new UploadImage(file_name, attachment.bytes, *address);
            connect(thumbnail, &UploadImage::clicked, this, &DescriptionEditView::_on_delete);
            _images_layout->insertWidget(0, thumbnail);
            _images.append(*address);
            _update();
            app_log::info("upload image success");
        } else {
            ToastManager::instance().show(translate("setting_feedback_picture_upload_failed"), top);
        }
        _request->deleteLater();
        _end_upload();
    });
    _request->post(url, multipart);
}

void DescriptionEditView::_end_upload()
{
    if (auto func = std::exchange(_pending, {})) func();
}

void DescriptionEditView::_on_delete(QWidget* sender)
{
    auto* thumbnail = qobject_cast<UploadImage*>(sender);
    if (!thumbnail || !_images.contains(thumbnail->url())) {
        app_log::error("delete image exception, {}", "no such picture");
        return;
    }
    _images.removeOne(thumbnail->url());
    _images_layout->removeWidget(thumbnail);
    thumbnail->hide();
    thumbnail->deleteLater();
    _update();
}

void DescriptionEditView::reset()
{
    const int c = _images_layout->count();
    if (c <= 3) return;
    for (int i = c - 4; i >= 0; --i) {
        if (QLayoutItem* item = _images_layout->takeAt(i)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    _images.clear();
    _update();
}

}  // namespace clavory
