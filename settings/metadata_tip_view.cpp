/*
 * Builds the tip's content afresh on each call: a centred title over a body whose line breaks come
 * from the translated text.
 */
#include "settings/metadata_tip_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

QWidget* MetadataTipView::_view()
{
    auto* view = new QWidget();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(12, 10, 12, 20);
    auto* title = new QLabel(translate("setting_export__metadata_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "font-size: 12px; font-weight: 900; color: rgba(38, 38, 38, 1); text-align: center;"));
    layout->addWidget(title);
    // The catalogue keeps its line breaks as the two characters backslash and n.
    QString text = translate("setting_export_metadata_tips");
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // Word wrap stays off, so the breaks restored above are the only ones and the longest line
    // sets the width.
    auto* body = new QLabel(text);
    // Plain text keeps those newlines as line breaks; a text taken for HTML would have them
    // collapsed into spaces.
    body->setTextFormat(Qt::PlainText);
    body->setStyleSheet(QStringLiteral(
        "font-size: 10px; font-weight: 500; text-align: left; color: rgba(38, 38, 38, 1);"));
    layout->addWidget(body);
    return view;
}

}  // namespace clavory
