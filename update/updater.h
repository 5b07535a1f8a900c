#pragma once
// The update checker's core: the version check against the maker's service, the
// version rule, the package download with its checks and the unpacking, shared
// by the platform updaters. One updater exists per process (instance()).

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "common/models/update_information.h"

class QFile;

namespace clavory {

class Updater {
public:
    // (a newer version exists, what the service said about the newest one).
    using Answer = std::pair<bool, std::optional<UpdateInformation>>;
    // (installed, message).
    using Result = std::pair<bool, QString>;
    // Progress 0 to 100 with a message; an empty function: nobody listens.
    using ProgressCallback = std::function<void(int progress, const QString& message)>;

    // The updater of the system the program runs on, made on the first call.
    static Updater& instance();
    virtual ~Updater() = default;

    // Asks the service for the newest version and waits for the answer: worker
    // threads only. A check while another runs answers at once that there is
    // nothing newer; so does a development build.
    Answer check_for_updates();

    // Downloads the package, checks its digest and installs it: worker threads only.
    virtual Result update(const UpdateInformation& update_info, const ProgressCallback& callback);
    // Streams the package at `url` into `f`; true when the whole announced body arrived.
    bool download_package(const QUrl& url, QFile& f, const ProgressCallback& callback);
    // The report after `written` of `total` bytes: half the share, halves to even.
    static std::pair<int, QString> download_progress(qint64 written, qint64 total);
    // Installs the downloaded archive; the base installs nothing.
    virtual bool install(const QString& app_path, QFile& zip_file, const ProgressCallback& callback);
    // Starts the installed version; GUI thread. The base does nothing.
    virtual void restart() {}

    static QString _current_version();
    static QString current_version_display();
    static QString extract_major_minor(const QString& version);
    // 1 when local is newer, -1 when older, 0 when the same; fields compare as
    // decimal numbers of any length. Throws std::invalid_argument on a character
    // that is neither a digit nor "." once a comparison reaches it.
    static int _compare_version(const QString& local, const QString& remote);
    // Unpacks the zip archive at `zip` into `destination`; false after any error.
    static bool _unzip(const QString& zip, const QString& destination, const QStringList& allow_prefixs = {},
                       const ProgressCallback& callback = {});
    // The folder of the running executable.
    static QString _get_app_path();
    // The machine number the service is asked with.
    virtual int _machine() const = 0;

protected:
    Updater() = default;

private:
    Answer _check();

    std::atomic<bool> _checking{false};
    QString _remote_version;  // written only by the check that holds _checking
};

}  // namespace clavory
