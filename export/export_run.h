#pragma once
// What the export runs share: the success test of a written file, the colour
// tags copied from a form, posting to the GUI thread, and the one way an
// export starts (through the bridge's guard, refused with a toast while
// another export runs).

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "common/models/tag.h"

class QWidget;

namespace clavory {

class ExportRunNotifier;

// A tag as the worker uses it: copied on the GUI thread at the Export click.
struct ExportTag {
    QString name;
    int color = 0;
};
QList<ExportTag> copy_export_tags(const QList<Tag>& tags);

// A text a button shows as it is: "&" would otherwise mark a shortcut key.
QString button_text(const QString& text);

// True when a regular, non-empty file stands at `path`.
bool export_file_written(const QString& path);

// Runs `call` on the GUI thread, queued; returns at once.
void post_to_gui(std::function<void()> call);

// On macOS, when a file stands at `file`: adds each tag in order; the first
// failure ends the walk and is logged. Elsewhere it only logs the start line.
void tag_exported_file(const QString& file, const QList<ExportTag>& tags);

// Starts `run` on a worker thread under the bridge's export guard; while
// another export runs it shows the refusal as a toast over `window` and
// answers false. Whatever `run` throws ends it as a failure told to the
// notifier, never as a bar left at 99 %.
bool start_export_run(const QString& thread_name, QWidget* window, std::shared_ptr<ExportRunNotifier> notifier,
                      std::function<void()> run);

}  // namespace clavory
