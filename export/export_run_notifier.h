#pragma once
// What one export run tells the progress dialog, from its worker thread. The
// notifier is made on the GUI thread for one run and lives there; the worker
// emits its signals, which reach the dialog queued. A dialog that has closed
// (and been deleted) has lost its connections, so later notices are dropped.
// Held by shared pointer (make_export_run_notifier); the last holder's release
// deletes it on the GUI thread.

#include <memory>

#include <QObject>
#include <QString>

namespace clavory {

class ExportRunNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void file_name_changed(const QString& file_name);
    void export_path_changed(const QString& path);
    // The file is written; the dialog may reach 100 %.
    void succeeded();
    // The export failed; `reason` says with what (the library's code).
    void failed(const QString& reason);
};

// A notifier on the calling (GUI) thread, deleted there once no one holds it.
std::shared_ptr<ExportRunNotifier> make_export_run_notifier();

}  // namespace clavory
