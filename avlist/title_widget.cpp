/*
 * Sets a fixed-size icon and a title side by side without margins or spacing, both owned by the
 * widget through its layout.
 */
#include "avlist/title_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace clavory {

TitleWidget::TitleWidget(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/sync_files_more_symbol.png")));
    layout->addWidget(icon);
    auto* title = new QLabel(text);
    // A title that looks like HTML is shown as it is written.
    title->setTextFormat(Qt::PlainText);
    title->setProperty("style", QStringLiteral("title"));
    layout->addWidget(title);
}

}  // namespace clavory
