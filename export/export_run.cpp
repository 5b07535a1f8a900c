/*
 * Shared steps of an export run, used on both sides of the thread boundary. On the GUI thread a
 * dialog copies its tags, makes its buttons and its progress dialog, and hands the work to
 * start_export_run. That function wraps the work so that an exception ends as the notifier's
 * failed signal. The worker then tests its output file, tags it and sends GUI work back through
 * the call queue.
 */
#include "export/export_run.h"

#include <exception>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPointer>

#include "common/app_log.h"
#include "common/utils/gui_call_queue.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"
#include "components/notices/toast_manager.h"
#include "export/export_progress_dialog.h"
#include "export/export_run_notifier.h"
#include "export/finder_tags.h"

namespace clavory {

QList<ExportTag> copy_export_tags(const QList<Tag>& tags)
{
    QList<ExportTag> copies;
    for (const Tag& tag : tags) copies.append({tag.name(), tag.id()});
    return copies;
}

QString button_text(const QString& text)
{
    // Qt shows a doubled ampersand as a single one, so a folder named R&D is set as R&&D and reads
    // R&D on the button.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool export_file_written(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() > 0;
}

void post_to_gui(std::function<void()> call)
{
    // Without an application object there is no event loop to run the call, so it is dropped.
    if (!QCoreApplication::instance()) return;
    GuiCallQueue::gui().post(std::move(call));
}

void tag_exported_file(const QString& file, const QList<ExportTag>& tags)
{
    app_log::info("tag file {} start", QFileInfo(file).fileName().toStdString());
    if (!is_macos() || !QFileInfo::exists(file)) return;
    // The file is already written at this point. An exception that got out would reach the wrapper
    // in start_export_run and report a finished export as failed.
    try {
        for (const ExportTag& tag : tags) add_finder_tag(file, tag.name, tag.color);
    } catch (const std::exception& error) {
        app_log::error("Fail to add tag! {}", error.what());
    }
    app_log::info("tag file end");
}

ExportButtons make_export_buttons()
{
    // Nothing here has a parent yet. The widget that the caller gives the layout to takes over the
    // layout and both buttons.
    ExportButtons buttons{new QHBoxLayout, new QPushButton, new QPushButton};
    buttons.layout->setContentsMargins(0, 0, 0, 0);
    buttons.layout->setSpacing(80);
    buttons.layout->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    buttons.cancel->setProperty("style", QStringLiteral("secondary"));
    buttons.start->setProperty("style", QStringLiteral("primary"));
    buttons.layout->addWidget(buttons.cancel);
    buttons.layout->addWidget(buttons.start);
    return buttons;
}

ExportProgressDialog* make_export_progress(const QString& file_name, const QString& path, const QString& title,
                                           QWidget* window, ExportRunNotifier* notifier)
{
    auto* progress = new ExportProgressDialog(file_name, QString(), path, window);
    progress->set_title(title);
    // Connected before the worker starts, so its first signals, the final name and path, find a
    // receiver.
    progress->connect_run(notifier);
    return progress;
}

bool start_export_run(const QString& thread_name, QWidget* window, std::shared_ptr<ExportRunNotifier> notifier,
                      std::function<void()> run)
{
    auto guarded = [name = thread_name.toStdString(), notifier = std::move(notifier), run = std::move(run)] {
        QString reason;
        try {
            run();
            // A normal return is not reported here, because the run emits its own result. Only an
            // exception goes on to the code below the handlers.
            return;
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        } catch (...) {
            reason = QStringLiteral("unknown error");
        }
        app_log::error("export {} ended by an error: {}", name, reason.toStdString());
        emit notifier->failed(reason);
    };
    GuiCallQueue::gui();  // made here, on the GUI thread, before a worker posts to it
    if (VantorWrapper::instance().start_export(thread_name, std::move(guarded))) return true;
    ToastManager::instance().show(VantorWrapper::export_running_text(), window);
    return false;
}

}  // namespace clavory
