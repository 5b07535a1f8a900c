#pragma once
// One in-place update (download, check, install) on a thread of its own.
// Progress and the end reach the receivers' threads queued. The thread is never
// destroyed while it runs: its owner lets go of it and it deletes itself once
// finished (release()).

#include <QString>
#include <QThread>

#include "common/models/update_information.h"

namespace clavory {

class Updater;

class UpdateThread : public QThread {
    Q_OBJECT

public:
    UpdateThread(UpdateInformation update_info, Updater& updater);
    ~UpdateThread() override;

    // Hands the thread over to itself: deleted now when idle, else once its run ends.
    void release();

signals:
    void progress_changed(int progress, const QString& message);
    void completed(bool result, const QString& message);

protected:
    void run() override;

private:
    void _download_progress_callback(int progress, const QString& message);

    UpdateInformation _update_info;
    QString _downlaod_uri;
    Updater& _updater;
};

}  // namespace clavory
