#pragma once
// Files and folders dropped on a media panel widget, reported as one list of
// local paths. The host makes one with itself as parent (which installs it as
// the host's event filter), calls setAcceptDrops(true) and connects `dropped`.
//
// A drag is accepted when its data carries URLs. On a drop the local-file URLs
// are kept, each once; a folder among them is walked on a pool thread, so a
// large tree never holds up the window: every file below it, hidden ones
// included, is reported, and symbolic links to folders are not followed. The
// paths keep the order of the URLs, each folder's files in name order, the
// files of a folder before those of its subfolders. `dropped` comes from the
// event loop after the drop handler has returned, once per drop, in the order
// of the drops; nothing comes once the host is gone.

#include <deque>
#include <memory>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace clavory {

class DragDropMixin : public QObject {
    Q_OBJECT

public:
    explicit DragDropMixin(QWidget* host);

    // The paths one drop reports: `local_paths` in order, each folder replaced
    // by the files below it; repeats are left out. Touches the file system.
    static QStringList collect_paths(const QStringList& local_paths);

signals:
    void dropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingDrop {
        bool done = false;  // GUI thread only, as `paths`
        QStringList paths;
    };

    void start_drop(const QList<QUrl>& urls);
    // Emits the finished drops at the front of the queue.
    void post_ready();

    std::deque<std::shared_ptr<PendingDrop>> _pending;
};

}  // namespace clavory
