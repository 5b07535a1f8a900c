/*
 * Builds the progress dialog of an import in the constructor; later calls only move its bar and
 * counter. The two ways to cancel, the button and Escape, meet in on_cancel(), which emits a
 * signal and leaves the closing to others.
 */
#include "avlist/import_loading_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/utils/style_sheet.h"

namespace clavory {

ImportLoadingDialog::ImportLoadingDialog(int number_of_files, QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _number_of_files(number_of_files)
{
    set_content_layout();
}

void ImportLoadingDialog::set_content_layout()
{
    setup_style_sheet();
    auto* layout = new QVBoxLayout(content);

    import_loading_title_label = new QLabel(translate("analyzing_media"));
    import_loading_title_label->setObjectName(QStringLiteral("title"));
    layout->addWidget(import_loading_title_label, 0, Qt::AlignCenter);
    layout->addSpacing(37);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    progress_bar = new QProgressBar;
    // The bar's maximum is the file count, so its value is a number of files and not a percentage.
    // With 0 files the range 0 to 0 makes QProgressBar show its busy indicator.
    progress_bar->setRange(0, _number_of_files);
    progress_bar->setValue(0);
    progress_bar->setFixedHeight(4);
    progress_bar->setTextVisible(false);
    grid->addWidget(progress_bar, 1, 1);
    layout->addLayout(grid);
    layout->addSpacing(40);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    // The bar stands at 0 here, so ten files begin as "0 / 10".
    analyzed_label = new QLabel(analyzed_label_text(progress_bar->value()));
    analyzed_label->setObjectName(QStringLiteral("detailLabel"));
    bottom->addWidget(analyzed_label);
    bottom->addStretch(1);
    cancel_btn = new QPushButton(translate("xml_cancel"));
    cancel_btn->setObjectName(QStringLiteral("cancel"));
    connect(cancel_btn, &QPushButton::clicked, this, &ImportLoadingDialog::on_cancel);
    bottom->addWidget(cancel_btn);
    layout->addLayout(bottom);

    content->setObjectName(QStringLiteral("rootFrame"));
    // The counter moves with every file; the panel's outline never does.
    keep_shadow_while_panel_repaints();
}

void ImportLoadingDialog::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("loading.qss"))); }

QString ImportLoadingDialog::analyzed_label_text(int value) const
{
    return QString::number(value) + QStringLiteral(" / ") + QString::number(_number_of_files) + QLatin1Char(' ') +
           translate("files_analyzed");
}

void ImportLoadingDialog::update_progress(int value)
{
    // Expects 0 up to the number of files: QProgressBar ignores a value outside its range, while
    // the counter shows whatever it is given.
    progress_bar->setValue(value);
    progress_bar->update();
    analyzed_label->setText(analyzed_label_text(value));
}

// Moves the bar alone; the counter keeps its last text.
void ImportLoadingDialog::set_progress(int progress) { progress_bar->setValue(progress); }

void ImportLoadingDialog::on_cancel()
{
    // The button's enabled state doubles as the "already cancelled" flag, which matters for
    // Escape, as that key does not pass through the button.
    if (!cancel_btn->isEnabled()) return;
    // Disabled before the emit, so a slot that leads back here cannot raise the signal twice.
    cancel_btn->setEnabled(false);
    emit cancelled();
}

void ImportLoadingDialog::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape cancels; with a modifier held it goes to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_cancel();
        event->accept();
        return;
    }
    I18nWidget<MaskDialog>::keyPressEvent(event);
}

}  // namespace clavory
