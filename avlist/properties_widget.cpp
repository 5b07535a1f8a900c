/*
 * Builds a column of labels in the constructor, one for each text and in the order given, and owns
 * them through its layout.
 */
#include "avlist/properties_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavory {

PropertiesWidget::PropertiesWidget(const QStringList& infos, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->setSpacing(10);
    for (const QString& info : infos) {
        auto* label = new QLabel(info.trimmed());
        // Values come from the media file: never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // With the width limit below, a long value wraps onto further lines instead of widening
        // the window.
        label->setWordWrap(true);
        label->setMaximumWidth(540);
        label->setProperty("style", QStringLiteral("content"));
        layout->addWidget(label);
    }
}

}  // namespace clavory
