/*
 * Shows one update run at a time and turns its signals into widget states. The constructor builds
 * the widgets but starts nothing; _update() creates an UpdateThread, connects it and starts it.
 * Progress signals move the bar and the percentage, and the completion signal picks the success or
 * the failure layout. Retry puts the widgets back to the running look and calls _update() again,
 * so each attempt has its own thread object. The dialog holds that thread through a QPointer and
 * gives it up with release() instead of deleting it.
 */
#include "update/updating_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "config.h"
#include "update/update_thread.h"
#include "update/updater.h"

namespace clavory {

// The updater is kept as a reference, so one passed in must outlive the dialog and the runs it
// starts.
UpdatingDialog::UpdatingDialog(UpdateInformation update_info, QWidget* parent, Updater* updater)
    : I18nWidget<MaskDialog>(parent), _update_info(std::move(update_info)), _updater(updater ? *updater : Updater::instance())
{
    _setup_ui();
    _set_style_sheet();
}

UpdatingDialog::~UpdatingDialog()
{
    // The QPointer turns null once the thread object is destroyed, so a run that is already gone
    // is not touched.
    if (thread) thread->release();
}

void UpdatingDialog::_setup_ui()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 30, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(QString::fromUtf8(APP_NAME) + QLatin1Char(' ') + translate("update_page_title"));
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(90);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(80, 80);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    layout->addWidget(logo, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(15);
    auto* name = new QLabel(QString::fromUtf8(APP_NAME));
    name->setObjectName(QStringLiteral("name"));
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto* version = new QLabel(translate("version_tips") + QLatin1Char(' ') + Updater::extract_major_minor(_update_info.version()));
    // QLabel guesses rich text by default; plain text shows the version string from the update
    // information literally, even if it contains markup.
    version->setTextFormat(Qt::PlainText);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(57);
    _progress = new QProgressBar;
    _progress->setOrientation(Qt::Horizontal);
    _progress->setValue(0);
    _progress->setTextVisible(false);
    _progress->setMaximum(100);
    _progress->setFixedHeight(4);
    layout->addWidget(_progress);
    layout->addSpacing(15);
    _progress_label = new QLabel(translate("update_page_progress") + QStringLiteral(" 0%"));
    // This label later shows the failure message too, so its text must not be interpreted as
    // markup either.
    _progress_label->setTextFormat(Qt::PlainText);
    _progress_label->setObjectName(QStringLiteral("info"));
    layout->addWidget(_progress_label, 0, Qt::AlignHCenter);
    layout->addSpacing(50);

    bottom_frame = new QFrame;
    bottom_frame->setMinimumHeight(100);
    bottom_frame->setObjectName(QStringLiteral("bottom"));
    auto* buttons = new QHBoxLayout(bottom_frame);
    buttons->setSpacing(60);
    buttons->setContentsMargins(0, 0, 0, 0);
    _restart_button = new QPushButton(translate("update_page_btn_reopen"));
    connect(_restart_button, &QPushButton::clicked, this, [this] { _updater.restart(); });
    _restart_button->setProperty("style", QStringLiteral("primary"));
    // All three buttons start hidden; _completed() shows either this one or the Close and Retry
    // pair.
    _restart_button->hide();
    cancel_button = new QPushButton(translate("update_page_btn_close"));
    connect(cancel_button, &QPushButton::clicked, this, &UpdatingDialog::_cancel);
    cancel_button->setProperty("style", QStringLiteral("secondary"));
    cancel_button->hide();
    retry_button = new QPushButton(translate("update_page_btn_retry"));
    connect(retry_button, &QPushButton::clicked, this, &UpdatingDialog::_retry);
    retry_button->setProperty("style", QStringLiteral("primary"));
    retry_button->hide();
    buttons->addWidget(_restart_button);
    buttons->addWidget(cancel_button);
    buttons->addWidget(retry_button);
    layout->addWidget(bottom_frame, 0, Qt::AlignHCenter);

    content->setLayout(layout);
    content->setContentsMargins(0, 0, 0, 0);
    set_content_alignment(Qt::AlignCenter);
}

// The [style="error"] selectors match the dynamic property that _set_error_style() sets, so the
// property name and value must stay the same in both places.
void UpdatingDialog::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "clavory--DialogFrame { padding: 0; }"
        "QLabel#title { font-weight: 900; color: rgba(210, 210, 210, 255); font-size: 20px; }"
        "QLabel#logo { background: rgba(255, 255, 255, 255); border-radius: 14px; }"
        "QLabel#name { font-size: 20px; font-weight: 900; color: rgba(204, 204, 204, 255); }"
        "QLabel#version { font-size: 14px; color: rgba(153, 152, 147, 255); }"
        ".QProgressBar { height: 4px; border-radius: 2px; background: rgba(255, 255, 255, 0.1);"
        " text-align: center; margin: 0px 150px; max-width: 400px; }"
        ".QProgressBar[style=\"error\"]::chunk { border-radius: 2px; background-color: rgba(254, 72, 67, 1); }"
        "QLabel#info { font-weight: 500; font-size: 14px; color: rgba(255, 191, 0, 1); }"
        "QLabel#info[style=\"error\"] { color: rgba(254, 72, 67, 1) }"
        "#bottom { height: 100px; }"));
}

void UpdatingDialog::_update()
{
    // A retry gives up the previous thread object before the pointer is overwritten; afterwards
    // the dialog could no longer reach it.
    if (thread) thread->release();
    thread = new UpdateThread(_update_info, _updater);
    // Both signals are connected before start(), so that even a run that fails at once reports its
    // result here.
    connect(thread, &UpdateThread::progress_changed, this, &UpdatingDialog::_on_progress_changed);
    connect(thread, &UpdateThread::completed, this, &UpdatingDialog::_completed);
    thread->start();
}

// Only the number is shown; the message that comes with a progress report is ignored.
void UpdatingDialog::_on_progress_changed(int progress, const QString&)
{
    _progress->setValue(progress);
    _progress->update();
    _progress_label->setText(translate("update_page_progress") + QLatin1Char(' ') + QString::number(progress) + QLatin1Char('%'));
}

// Qt evaluates property selectors when a widget is polished, so setting the property alone would
// leave the old colours; unpolish and polish apply the sheet again. An empty value matches no
// error selector and brings back the normal look.
void UpdatingDialog::_set_error_style(bool error)
{
    const QString value = error ? QStringLiteral("error") : QString();
    _progress_label->setProperty("style", value);
    _progress->setProperty("style", value);
    _progress_label->style()->unpolish(_progress_label);
    _progress_label->style()->polish(_progress_label);
    _progress->style()->unpolish(_progress);
    _progress->style()->polish(_progress);
}

void UpdatingDialog::_completed(bool succeed, const QString& message)
{
    app_log::info("update completed, result {} message {}", succeed ? "True" : "False", message);
    if (succeed) {
        _restart_button->show();
        _progress_label->setText(translate("update_succeed"));
        _set_error_style(false);
        // The bar is filled here whatever the last progress report was, for instance when a run
        // succeeds without reporting 100.
        _progress->setValue(100);
        _progress->update();
    } else {
        _progress_label->setText(translate("update_failed") + QStringLiteral(": ") + message);
        _set_error_style(true);
        cancel_button->show();
        retry_button->show();
    }
}

void UpdatingDialog::_retry()
{
    app_log::info("update dialog retry");
    // The error look is removed before the new run starts; the bar and the label text keep their
    // old values until the first progress report arrives.
    _set_error_style(false);
    cancel_button->hide();
    retry_button->hide();
    _update();
}

void UpdatingDialog::_cancel()
{
    app_log::info("update dialog cancel");
    close();
}

}  // namespace clavory
