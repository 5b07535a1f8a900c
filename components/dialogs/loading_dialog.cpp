/*
 * Places a spinner and a caption on a transparent panel and shuts off the Escape key.
 */
#include "components/dialogs/loading_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/notices/loading.h"

namespace clavory {

LoadingDialog::LoadingDialog(QWidget* parent, const QString& text) : MaskDialog(parent)
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(new Loading(nullptr, true), 0, Qt::AlignCenter);

    auto* label = new QLabel(text);
    // Markup characters in the caller's text appear as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    set_content_alignment(Qt::AlignCenter);
    // Passing null still marks the Escape key as handled: MaskDialog accepts it and clicks
    // nothing. Without the call, QDialog would reject the dialog on Escape.
    set_escape_button(nullptr);  // the work behind it ends it, not the user
    _set_style_sheet();
}

void LoadingDialog::_set_style_sheet()
{
    setStyleSheet(QStringLiteral("QLabel { font-size: 16px; color: rgba(204, 204, 204, 1); text-align: center; }"
                                 "clavory--DialogFrame { padding: 0; background: transparent; }"));
}

}  // namespace clavory
