/*
 * Unpacks a zip archive into an existing folder while keeping its members inside that folder. The
 * archive is read twice: once for the member count and announced sizes, then again to write the
 * members in their stored order. Each member that passes the prefix filter is checked by its name,
 * then by its folder with links resolved, and then handled by type. A refused member is logged and
 * skipped, whereas a broken limit, a damaged archive or a file system error throws and ends the
 * run with false.
 */
#include "update/package_archive.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "common/app_log.h"

namespace clavory {
namespace {

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

// The seekable zip reader works from the directory at the end of the file, so sizes can be known
// before any data is read. The smart pointer frees the reader when the open fails and throws.
ArchivePtr open_archive(const QString& zip)
{
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(zip).constData(), 10240) != ARCHIVE_OK)
        throw std::runtime_error(std::string("not a zip archive: ") + archive_error_string(reader.get()));
    return reader;
}

// The stored name read as UTF-8 where it is valid UTF-8, else as code page 437.
QString member_name(struct archive_entry* entry)
{
    if (const char* raw = archive_entry_pathname(entry)) {
        const QByteArray bytes(raw);
        // Stateless makes a sequence cut off at the end of the name count as an error instead of
        // being held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(bytes);
        if (!utf8.hasError()) return decoded;
        app_log::error("unzip file name encode or decoder error, {}", QString::fromLatin1(bytes.toPercentEncoding()));
        // Whether this converter exists depends on the Qt build. Latin-1 is the last resort
        // because it maps any byte to a character and so cannot fail.
        QStringDecoder cp437("IBM437");
        if (cp437.isValid()) return cp437(bytes);
        return QString::fromLatin1(bytes);
    }
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    return {};
}

// Backslashes count as separators too, so "a\..\b" is caught like "a/../b". Only a whole part
// equal to ".." matters: "a..b" passes.
bool unsafe_name(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return true;  // a drive letter
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return parts.contains(QStringLiteral(".."));
}

// The added slash stops a sibling with the same beginning: "/r/app2/x" is not inside "/r/app".
bool inside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The folder with every link resolved, when it exists.
QString real_folder(const QString& folder)
{
    // canonicalFilePath gives an empty string for a path that does not exist, and the callers use
    // that as their test for existence.
    return QFileInfo(folder).canonicalFilePath();
}

// Whether a link with `text`, standing in the real folder `folder`, leads to a
// place inside `root` as the system resolves it, whatever later members add.
// The text is walked part by part from that folder, through the links already
// there (a link's own text resolved from the folder it stands in). A ".." is
// taken only while every part before it was a real folder: after a link, a file
// or a name that does not exist yet, a later member could put a link there, or
// replace one, and so change where the ".." climbs to.
bool link_stays_inside(const QString& folder, const QString& text, const QString& root)
{
    if (text.isEmpty() || QDir::isAbsolutePath(text)) return false;
    // Example with root /r and folder /r/a: "../b/c" climbs to /r, then adds b and c, and is
    // accepted even if neither exists yet. "x/../b" is refused when x does not exist, because x
    // could still become a link.
    QStringList pending = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = folder;
    bool settled = true;
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // At the root a further ".." would climb out, so the walk stops before cutting the
            // path.
            if (!settled || at == root) return false;
            at.truncate(at.lastIndexOf(QLatin1Char('/')));
            continue;
        }
        const QString next = at + QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(next);
        struct stat info {};
        // lstat describes the link itself; stat would follow it and hide it from the walk.
        if (::lstat(native.constData(), &info) != 0) {
            settled = false;
            at = next;
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            // The limit ends the walk when links point at each other in a circle.
            if (++hops > 40) return false;
            QByteArray link(PATH_MAX, '\0');
            const ssize_t length = ::readlink(native.constData(), link.data(), static_cast<size_t>(link.size()));
            // readlink neither terminates the text nor reports that it was cut, so a length
            // filling the whole buffer is refused as possibly incomplete.
            if (length <= 0 || length >= link.size()) return false;
            link.truncate(length);
            const QString inner = QFile::decodeName(link);
            if (QDir::isAbsolutePath(inner)) return false;
            // The link's own parts go ahead of those still pending, and `at` stays on the folder
            // holding the link, from which a relative link is resolved.
            pending = inner.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            settled = false;
            continue;
        }
        at = next;
        if (!S_ISDIR(info.st_mode)) settled = false;
    }
    return inside(at, root);
}

// Frees the path for a new member. An empty place is fine, a link is removed itself and not what
// it points to, and a folder is an error, so no tree is ever deleted here.
void remove_existing(const QString& path, bool make_writable)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) throw std::runtime_error("a folder stands at " + path.toStdString());
    if (make_writable && S_ISREG(info.st_mode)) ::chmod(native.constData(), S_IWUSR);
    if (::unlink(native.constData()) != 0) throw std::runtime_error("cannot remove " + path.toStdString() + ": " + std::strerror(errno));
}

}  // namespace

// `destination` must already exist. An empty `allow_prefixs` lets every name through, and
// `callback` may be empty. After a failure the members already written stay on disk for the caller
// to remove.
bool unpack_package(const QString& zip, const QString& destination, const QStringList& allow_prefixs,
                    const std::function<void(int, const QString&)>& callback, const UnpackLimits& limits)
{
    app_log::info("unzip target {}", destination);
    try {
        // The root is resolved once, because it is compared as text with other resolved paths; a
        // link in its own path would make each of those comparisons fail.
        const QString root = real_folder(destination);
        if (root.isEmpty()) throw std::runtime_error("no target folder " + destination.toStdString());

        // First the directory alone: the member count and the announced sizes.
        qint64 length = 0;
        {
            ArchivePtr reader = open_archive(zip);
            struct archive_entry* entry = nullptr;
            qint64 announced = 0;
            int status = ARCHIVE_OK;
            while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
                // A count equal to the limit still passes. The total covers every member,
                // including those the prefix filter later skips.
                if (++length > limits.max_members) throw std::runtime_error("too many members");
                // Totals the sizes the archive states, where it states them, so an oversized
                // package is turned down before anything is written. The real bytes are counted
                // again while writing.
                if (archive_entry_size_is_set(entry)) announced += archive_entry_size(entry);
                if (announced > limits.max_total_bytes) throw std::runtime_error("members too large in total");
            }
            // The loop stops at any status other than OK; only the end-of-archive status means
            // that all headers were read.
            if (status != ARCHIVE_EOF) throw std::runtime_error(std::string("damaged archive: ") + archive_error_string(reader.get()));
        }

        // The first pass has used up its reader, so the members are read through a new one.
        ArchivePtr reader = open_archive(zip);
        struct archive_entry* entry = nullptr;
        qint64 i = 0;
        qint64 written = 0;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
            const QString name = member_name(entry);
            if (!allow_prefixs.isEmpty() &&
                std::none_of(allow_prefixs.begin(), allow_prefixs.end(), [&](const QString& p) { return name.startsWith(p); }))
                continue;
            app_log::debug("file name {}", name);
            ++i;
            const auto refuse = [&name](const char* why) { app_log::warn("unzip refused member {}: {}", name, why); };
            const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
            const QString folder = QFileInfo(path).path();
            const mode_t type = archive_entry_filetype(entry);
            const mode_t permission = archive_entry_perm(entry) & 0777;  // no set-id, no sticky bit
            // Progress fills the upper half of the scale: the fifth of 10 members gives 500 / 10 /
            // 2 + 50 = 75. `i` skips filtered members while `length` counts them, so a filtered
            // run can end below 100.
            const auto report = [&] {
                if (callback)
                    callback(static_cast<int>(std::nearbyint(static_cast<double>(i) * 100 / static_cast<double>(length) / 2 + 50)),
                             QStringLiteral("unziping ") + name);
            };

            if (unsafe_name(name) || !inside(path, root)) {
                refuse("outside the target");
                continue;
            }
            // The folder it goes into, links resolved, must lie inside the target.
            const QString real = real_folder(folder);
            // An empty `real` means the folder does not exist yet; for a regular file it is
            // created below and then checked again.
            if (!real.isEmpty() && !inside(real, root)) {
                refuse("its folder leads outside the target");
                continue;
            }
            // Tested before the type, because a hard link entry can also carry the type of a
            // regular file.
            if (archive_entry_hardlink(entry)) {
                refuse("hard link");
                continue;
            }
            if (type == AE_IFLNK) {
                const char* text = archive_entry_symlink(entry);
                // An absent link text becomes an empty string, which both checks below refuse.
                const QString link = text ? QString::fromUtf8(text) : QString();
                if (real.isEmpty()) {
                    // No folder to make it in: refused when its text leads out as written, else an error.
                    if (link.isEmpty() || QDir::isAbsolutePath(link) ||
                        !inside(QDir::cleanPath(folder + QLatin1Char('/') + link), root)) {
                        refuse("link leads outside the target");
                        continue;
                    }
                    throw std::runtime_error("no folder for the link " + name.toStdString());
                }
                // Resolved from the folder the link really stands in, not the one its name spells.
                if (!link_stays_inside(real, link, root)) {
                    refuse("link leads outside the target");
                    continue;
                }
                // symlink() fails if the name is taken, so an earlier file or link goes first.
                remove_existing(path, false);
                if (::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) != 0)
                    throw std::runtime_error("cannot make link " + name.toStdString() + ": " + std::strerror(errno));
            } else if (type == AE_IFDIR) {
                struct stat info {};
                // lstat sees a link as a link, so even one leading to a folder is an error here
                // and mkpath does not go through it.
                if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
                    throw std::runtime_error("a file stands where the folder " + name.toStdString() + " goes");
                if (!QDir().mkpath(path)) throw std::runtime_error("cannot make folder " + name.toStdString());
            } else if (type == AE_IFREG) {
                if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make folder for " + name.toStdString());
                // Resolved again after mkpath, since the earlier check had nothing to resolve if
                // the folder was only made now.
                const QString made = real_folder(folder);
                if (made.isEmpty() || !inside(made, root)) {
                    refuse("its folder leads outside the target");
                    continue;
                }
                remove_existing(path, true);
                // O_EXCL insists on a new file and O_NOFOLLOW refuses a link at the last part. The
                // file stays private to its owner until its data is complete; then it gets the
                // stored permission, or 0644 if that is 0.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0) throw std::runtime_error("cannot write " + name.toStdString() + ": " + std::strerror(errno));
                char buffer[65536];
                la_ssize_t got = 0;
                while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
                    // Counts unpacked bytes over all members together, as the stated sizes may be
                    // absent or smaller than the data.
                    written += got;
                    if (written > limits.max_total_bytes) {
                        ::close(fd);
                        throw std::runtime_error("members too large in total");
                    }
                    // write() may take less than asked: if 40000 of 65536 bytes go out, the next
                    // round sends the other 25536.
                    for (la_ssize_t at = 0; at < got;) {
                        const ssize_t n = ::write(fd, buffer + at, static_cast<size_t>(got - at));
                        if (n <= 0) {
                            ::close(fd);
                            throw std::runtime_error("cannot write " + name.toStdString() + ": " + std::strerror(errno));
                        }
                        at += n;
                    }
                }
                // 0 is the normal end of a member's data; a negative value is a read error.
                if (got < 0) {
                    ::close(fd);
                    throw std::runtime_error(std::string("damaged member: ") + archive_error_string(reader.get()));
                }
                ::fchmod(fd, permission != 0 ? permission : 0644);
                ::close(fd);
            } else {
                refuse("not a file, folder or link");
                continue;
            }
            report();
        }
        if (status != ARCHIVE_EOF) throw std::runtime_error(std::string("damaged archive: ") + archive_error_string(reader.get()));
        return true;
    } catch (...) {
        // Every exception ends here, so callers see only false and the reason goes to the log.
        app_log::exception(std::current_exception(), "unzip failed, {}", app_log::describe_exception(std::current_exception()));
        return false;
    }
}

}  // namespace clavory
