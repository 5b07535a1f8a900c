/*
 * Shows a fixed-size box with an icon, a caption and a wrapped hint, and reports a left press on
 * it as a click. setup() creates both labels without text and _retranslate_ui() fills them, so the
 * wording can be set again without rebuilding the box.
 */
#include "avlist/import_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "common/utils/style_sheet.h"

namespace clavory {

ImportWidget::ImportWidget(QWidget* parent) : I18nWidget<QWidget>(parent) { setup(); }

void ImportWidget::setup()
{
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedSize(211, 122);
    // Style sheet selectors can match object names, so check list.qss before renaming this one or
    // those of the labels.
    setObjectName(QStringLiteral("import-box"));

    auto* outer = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(5);

    auto* icon_row = new QHBoxLayout;
    icon_row->setContentsMargins(0, 0, 0, 0);
    icon_row->addStretch(1);
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/page_material_input_n.png")));
    icon_row->addWidget(icon);
    import_label = new QLabel;
    import_label->setObjectName(QStringLiteral("import"));
    icon_row->addWidget(import_label, 0, Qt::AlignCenter);
    icon_row->addStretch(1);
    column->addLayout(icon_row);

    import_tips_label = new QLabel;
    import_tips_label->setObjectName(QStringLiteral("tips"));
    import_tips_label->setWordWrap(true);
    import_tips_label->setAlignment(Qt::AlignCenter);
    column->addWidget(import_tips_label);
    outer->addLayout(column);

    setup_style_sheet();
    // Must follow the creation of both labels, as it writes to them.
    _retranslate_ui();
}

void ImportWidget::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("list.qss"))); }

void ImportWidget::_retranslate_ui()
{
    import_label->setText(translate("home_import"));
    import_tips_label->setText(translate("home_import_tips"));
}

void ImportWidget::mousePressEvent(QMouseEvent* event)
{
    // Fires on the press, without waiting for the release. The base class is not called, so
    // presses of other buttons stay accepted and do not travel on to the parent.
    if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace clavory
