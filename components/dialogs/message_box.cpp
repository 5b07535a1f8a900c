/*
 * Builds the notice on MaskDialog's panel and styles it. The constructor fills `content` from top
 * to bottom, and the static helper only composes a longer text for that same constructor and shows
 * the result. The button's click goes to close(), so unregistering, giving the focus back and
 * deletion stay with the base class.
 */
#include "components/dialogs/message_box.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/i18n_extensions.h"

namespace clavory {

MessageBox* MessageBox::show_write_failure(QWidget* window, const QString& text, const QString& path,
                                           const QString& reason)
{
    auto* box = new MessageBox(window, text + QStringLiteral("\n\n") + QDir::toNativeSeparators(path) +
                                           QLatin1Char('\n') + reason);
    // show() returns at once, so the caller gets a box that is still up and is deleted when it
    // ends.
    box->show();
    return box;
}

MessageBox::MessageBox(QWidget* parent, const QString& text) : MaskDialog(parent)
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(40, 60, 40, 40);
    layout->setSpacing(0);

    auto* label = new QLabel(text);
    // Otherwise a text or path that looks like markup could be rendered as rich text, which would
    // also swallow the line breaks.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(380);
    label->setWordWrap(true);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addSpacing(60);

    auto* button = new QPushButton(I18nMixin::translate("export_wait_btn_ok"));
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    button->setProperty("style", QStringLiteral("primary"));
    layout->addWidget(button, 0, Qt::AlignCenter);

    set_content_alignment(Qt::AlignCenter);
    _set_style_sheet();
}

void MessageBox::_set_style_sheet()
{
    setStyleSheet(QStringLiteral("clavory--DialogFrame { padding: 0; }"
                                 "QLabel {"
                                 " color: rgba(204, 204, 204, 1);"
                                 " font-size: 20px;"
                                 " text-align: center;"
                                 " font-weight: 900"
                                 "}"));
}

}  // namespace clavory
