/*
 * Turns a drop on the host into one flat list of paths without blocking the GUI thread. The event
 * filter hands the URLs to start_drop(), which queues a PendingDrop and sends collect_paths() to
 * the global thread pool. A watcher on the GUI thread then fills in the entry, and post_ready()
 * emits what stands finished at the front. The queue and its entries are touched on the GUI thread
 * only, so they need no lock.
 */
#include "avlist/drag_drop_mixin.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>

namespace clavory {

namespace {

// The files below `folder`, its own files first (by name), then each subfolder's.
void walk_folder(const QString& folder, QStringList& out, QSet<QString>& seen)
{
    QDir dir(folder);
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QFileInfoList entries = dir.entryInfoList(filters, QDir::Name);
    const QString prefix = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator())
                               ? folder
                               : folder + QDir::separator();
    QStringList subfolders;
    for (const QFileInfo& entry : entries) {
        const QString path = prefix + entry.fileName();
        if (entry.isDir()) {
            // Walking a link to a folder higher up would make the recursion circle back on itself.
            if (!entry.isSymLink()) subfolders.append(path);
            continue;
        }
        if (!seen.contains(path)) {
            seen.insert(path);
            out.append(path);
        }
    }
    for (const QString& sub : subfolders) walk_folder(sub, out, seen);
}

}  // namespace

DragDropMixin::DragDropMixin(QWidget* host) : QObject(host) { host->installEventFilter(this); }

QStringList DragDropMixin::collect_paths(const QStringList& local_paths)
{
    QStringList out;
    // Shared by all folder walks of the call, so a file reached twice under the same spelling is
    // listed once, where it was first met.
    QSet<QString> seen;
    for (const QString& path : local_paths) {
        // isDir() follows links, so a dropped link to a folder is walked; only links met inside a
        // walk are skipped.
        if (QFileInfo(path).isDir()) {
            walk_folder(path, out, seen);
        } else if (!seen.contains(path)) {
            seen.insert(path);
            out.append(path);
        }
    }
    return out;
}

bool DragDropMixin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (drag->mimeData() && drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // Returning true keeps the event from the host's own handlers.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            start_drop(drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>());
            drop->acceptProposedAction();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DragDropMixin::start_drop(const QList<QUrl>& urls)
{
    QStringList local_paths;
    QSet<QUrl> seen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || seen.contains(url)) continue;
        seen.insert(url);
        local_paths.append(url.toLocalFile());
    }

    auto drop = std::make_shared<PendingDrop>();
    _pending.push_back(drop);
    // The walk runs on a pool thread. Its result comes back through a watcher
    // that this object owns, so a host that is gone hears nothing, and the
    // thread never touches an object of the GUI thread.
    auto promise = std::make_shared<QPromise<QStringList>>();
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, drop] {
        // A future without a result counts as an empty drop and is still marked done; left
        // unfinished, it would hold back the drops queued behind it.
        drop->paths = watcher->future().resultCount() > 0 ? watcher->future().result() : QStringList();
        drop->done = true;
        watcher->deleteLater();
        post_ready();
    });
    // Set after the connection is made, so the finished signal cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, local_paths] {
        promise->addResult(collect_paths(local_paths));
        promise->finish();
    });
}

void DragDropMixin::post_ready()
{
    // If the second drop finishes before the first, nothing is emitted yet; once the first is
    // done, the loop emits both in order.
    while (!_pending.empty() && _pending.front()->done) {
        const QStringList paths = _pending.front()->paths;
        // Popped before the emit, so a slot that leads back here finds the queue already advanced.
        _pending.pop_front();
        emit dropped(paths);
    }
}

}  // namespace clavory
