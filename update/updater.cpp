/*
 * Asks the service for the newest version and carries out an update. check_for_updates admits one
 * check at a time and turns exceptions into an empty answer; _check fetches the JSON, reads its
 * fields and compares versions. update downloads the package into a temporary file, compares its
 * digest with the one from the service and then hands it to install. Both network steps wait on
 * the calling thread through run_service_request, and download_package has its bytes judged and
 * written by the callbacks it puts into the request's options.
 */
#include "update/updater.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "config.h"
#include "update/linux_updater.h"
#include "update/macos_updater.h"
#include "update/package_archive.h"
#include "update/service_request.h"
#include "update/version_display.h"
#include "update/windows_updater.h"

namespace clavory {
namespace {

// The version answer is a few hundred bytes; anything past this is not one.
constexpr qint64 kVersionAnswerLimit = 64 * 1024;

std::unique_ptr<Updater> make_platform_updater()
{
    if (is_macos()) return std::make_unique<MacOSUpdater>();
    if (is_windows()) return std::make_unique<WindowsUpdater>();
    return std::make_unique<LinuxUpdater>();
}

// One field of a version text from `at` on, as its digits without leading zeros.
QString read_field(const QString& part, qsizetype& at)
{
    // Stops on the dot or at the end without stepping over it. A position already past the end
    // gives an empty field.
    QString digits;
    while (at < part.size() && part.at(at) != QLatin1Char('.')) {
        const QChar c = part.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw std::invalid_argument("invalid character in version: " + QString(c).toStdString());
        // "007" becomes "7" and "0" becomes empty, so a zero field equals a missing one. The
        // digits stay text, so a long field cannot overflow.
        if (!(digits.isEmpty() && c == QLatin1Char('0'))) digits += c;
        ++at;
    }
    return digits;
}

// Without leading zeros the longer field is the larger number: "10" beats "9" by length. At equal
// length, text order is numeric order.
int compare_fields(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return a.size() > b.size() ? 1 : -1;
    const int order = a.compare(b);
    return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

QString hex_digest(QFile& f, QCryptographicHash::Algorithm algorithm)
{
    QCryptographicHash hash(algorithm);
    // addData reads from the current position, and the download leaves that at the end of the
    // file.
    f.seek(0);
    if (!hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Clears the flag on a normal return and on an exception alike.
struct ClearOnExit {
    std::atomic<bool>& flag;
    ~ClearOnExit() { flag = false; }
};

}  // namespace

Updater& Updater::instance()
{
    static const std::unique_ptr<Updater> updater = make_platform_updater();
    return *updater;
}

QString Updater::_current_version() { return QString::fromUtf8(VERSION); }

// "1.2.3-beta-4" gives "1.2-beta": two number fields and the first part after a dash; further
// parts are dropped.
QString Updater::extract_major_minor(const QString& version)
{
    const QStringList pieces = version.split(QLatin1Char('-'));
    QString short_form = pieces.front().split(QLatin1Char('.')).mid(0, 2).join(QLatin1Char('.'));
    if (pieces.size() > 1) short_form += QLatin1Char('-') + pieces.at(1);
    return short_form;
}

QString Updater::current_version_display()
{
    return version_display_for(_current_version(), QString::fromUtf8(STAGE));
}

// Positive when local is newer, negative when remote is. Text from the first dash on is ignored,
// so "1.2.0-beta" equals "1.2.0".
int Updater::_compare_version(const QString& local, const QString& remote)
{
    const QString a = local.section(QLatin1Char('-'), 0, 0);
    const QString b = remote.section(QLatin1Char('-'), 0, 0);
    qsizetype i = 0;
    qsizetype j = 0;
    // Runs until both texts are used up. For "1.2" against "1.2.0" the third round compares an
    // empty field with a "0" read as empty, giving 0. "1.10" against "1.9" is decided in the
    // second round by length. Fields after the deciding one are not read, so a bad character there
    // does not throw.
    while (i < a.size() || j < b.size()) {
        const QString left = read_field(a, i);
        const QString right = read_field(b, j);
        if (const int order = compare_fields(left, right); order != 0) return order;
        ++i;
        ++j;
    }
    return 0;
}

QString Updater::_get_app_path()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

// Installs nothing; the false becomes the result that update() reports.
bool Updater::install(const QString&, QFile&, const ProgressCallback&) { return false; }

bool Updater::_unzip(const QString& zip, const QString& destination, const QStringList& allow_prefixs,
                     const ProgressCallback& callback)
{
    return unpack_package(zip, destination, allow_prefixs, callback);
}

Updater::Answer Updater::check_for_updates()
{
    bool idle = false;
    // A second caller does not wait for the running check: it is told at once that nothing is
    // newer, with the current version as information.
    if (!_checking.compare_exchange_strong(idle, true)) {
        app_log::info("checking");
        return {false, UpdateInformation(_current_version(), QString())};
    }
    // Created after the flag has been won, so a caller turned away above does not clear the flag
    // of the running check.
    ClearOnExit clear{_checking};
    try {
        return _check();
    } catch (...) {
        app_log::exception(std::current_exception(), "error {}", app_log::describe_exception(std::current_exception()));
        return {false, std::nullopt};
    }
}

Updater::Answer Updater::_check()
{
    const ServiceEndpoint endpoint = service_endpoint();
    if (!endpoint.shipped) return {false, UpdateInformation(_current_version(), QString())};
    if (endpoint.base.isEmpty()) {
        app_log::info("no update service in this build; nothing asked");
        return {false, std::nullopt};
    }
    const QUrl url = endpoint.resolved(QStringLiteral("/api/version/sync/?device=%1").arg(_machine()));
    app_log::info("check for update {}", url.toString());
    const ServiceReply reply = run_service_request(ServiceRequest::options_for(endpoint, kVersionAnswerLimit),
                                                   [&](ServiceRequest& request) { request.get(url); });
    if (!reply.ok()) {
        app_log::error("error {}", reply.error);
        return {false, std::nullopt};
    }
    app_log::info("check for update response status {}", reply.status);
    if (reply.status != 200) return {false, std::nullopt};

    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parse);
    // Exceptions from here on are logged by check_for_updates and reach its caller as an empty
    // answer, like the plain refusals above.
    if (parse.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("version answer is not a JSON object");
    const QJsonObject answer = document.object();
    app_log::info("check for update response: {}", QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    if (!answer.contains(QLatin1String("status"))) throw std::runtime_error("version answer without status");
    const QJsonValue status = answer.value(QLatin1String("status"));
    // The status inside the JSON is separate from the HTTP status, and both have to be 200. A text
    // "200" is not a number and does not count.
    if (!status.isDouble() || status.toDouble() != 200) return {false, std::nullopt};

    const QJsonArray data = answer.value(QLatin1String("data")).toArray();
    if (data.isEmpty() || !data.first().isObject()) throw std::runtime_error("version answer without data");
    const QJsonObject first = data.first().toObject();
    // For required fields: a missing or non-text value ends the check. An empty text passes; an
    // empty MD5 is treated by update() as no checksum.
    const auto text = [&first](const char* key) {
        const QJsonValue value = first.value(QLatin1String(key));
        if (!value.isString()) throw std::runtime_error(std::string("version answer without ") + key);
        return value.toString();
    };
    _remote_version = text("version_name");
    const QString local = _current_version();
    const int order = _compare_version(local, _remote_version);
    const QString uri = text("package_uri");
    app_log::info("remote version {} local version {}  uri {}", _remote_version, local, uri);
    UpdateInformation information(_remote_version, uri, text("md5"));
    // Optional: without a non-empty text the field stays unset and update() turns to the MD5.
    if (const QJsonValue sha = first.value(QLatin1String("sha256")); sha.isString() && !sha.toString().isEmpty())
        information.set_sha256(sha.toString());
    // The information is filled in even when nothing is newer, so callers go by the flag.
    return {order < 0, information};
}

Updater::Result Updater::update(const UpdateInformation& update_info, const ProgressCallback& callback)
{
    if (update_info.uri().isEmpty()) return {false, QStringLiteral("can not find new package")};
    const QString app_path = _get_app_path();
    // The file is deleted when this function is left, so install has to finish with it, or copy
    // it, before returning.
    QTemporaryFile file;
    if (!file.open()) throw std::runtime_error("no temporary file for the package");
    const auto refuse = [&file] {
        app_log::error("update download fail");
        file.close();
        return Result{false, QStringLiteral("failed to download")};
    };
    if (!download_package(QUrl(update_info.uri()), file, callback)) return refuse();
    // A SHA-256 from the service is the stronger check; the MD5 serves without one.
    bool matches = false;
    if (update_info.sha256()) {
        matches = hex_digest(file, QCryptographicHash::Sha256).compare(*update_info.sha256(), Qt::CaseInsensitive) == 0;
    } else if (update_info.checksum() && !update_info.checksum()->isEmpty()) {
        matches = hex_digest(file, QCryptographicHash::Md5).compare(*update_info.checksum(), Qt::CaseInsensitive) == 0;
    }
    // With neither digest given, matches is still false, so a package that cannot be compared is
    // refused in the same way as a failed download.
    if (!matches) return refuse();
    // Hashing has read to the end of the file; install gets it from the start.
    file.seek(0);
    const bool result = install(app_path, file, callback);
    file.close();
    app_log::info("update result {}", result ? "True" : "False");
    return {result, QString()};
}

std::pair<int, QString> Updater::download_progress(qint64 written, qint64 total)
{
    const double downloaded = static_cast<double>(written) / 1024 / 1024;
    const double all = static_cast<double>(std::max<qint64>(total, 1)) / 1024 / 1024;
    // The download fills the first half of the scale and unpacking the second. 10 MB of 20 MB
    // gives 10 * 100 / 20 / 2 = 25. The total is raised to at least one byte above, so an unknown
    // size does not divide by zero.
    const int percent = static_cast<int>(std::nearbyint(std::clamp(downloaded * 100 / all / 2, 0.0, 50.0)));
    return {percent, QStringLiteral("downloaded %1M total %2M").arg(downloaded, 0, 'f', 2).arg(all, 0, 'f', 2)};
}

bool Updater::download_package(const QUrl& url, QFile& f, const ProgressCallback& callback)
{
    const ServiceEndpoint endpoint = service_endpoint();
    // The same list serves for the package address and for redirects. Host names are compared
    // whole, so a subdomain needs its own entry.
    QStringList hosts = endpoint.package_hosts;
    if (!endpoint.base.host().isEmpty()) hosts << endpoint.base.host();
    const auto fail = [](const QString& error) {
        app_log::error("[Update] download package failed, {}", error);
        return false;
    };
    if (url.scheme() != QLatin1String("https") || !hosts.contains(url.host(), Qt::CaseInsensitive))
        return fail(QStringLiteral("package address not allowed: ") + url.toDisplayString(QUrl::RemoveQuery));

    ServiceRequest::Options options = ServiceRequest::options_for(endpoint, endpoint.package_max_bytes);
    options.redirect_hosts = hosts;
    // Without this header Qt asks for compression and unpacks the body itself; the bytes received
    // would then no longer match the Content-Length they are compared with.
    options.headers = {{"Accept-Encoding", "identity"}};
    // Sets how often progress is reported: 25600 bytes arriving together reach the sink as 10240,
    // 10240 and 5120.
    options.piece_size = 10240;
    const qint64 cap = endpoint.package_max_bytes;
    options.check_head = [cap](const ServiceReply& head) -> QString {
        if (head.status != 200) return QStringLiteral("HTTP status %1").arg(head.status);
        // Covers a missing length and an unreadable one. Past these checks the sink can count on a
        // positive announced size.
        if (head.announced < 0) return QStringLiteral("no content-length");
        if (head.announced == 0) return QStringLiteral("empty package");
        if (head.announced > cap) return QStringLiteral("package larger than %1 bytes").arg(cap);
        return {};
    };
    options.sink = [&f, &callback](const QByteArray& piece, const ServiceReply& so_far) -> QString {
        if (so_far.received > so_far.announced) return QStringLiteral("longer than its content-length");
        // Flushed piece by piece, so that a full disk ends the transfer here instead of showing up
        // after the download.
        if (f.write(piece) != piece.size() || !f.flush()) return QStringLiteral("write failed: ") + f.errorString();
        if (callback) {
            // An exception must not pass through Qt's event delivery. It becomes the refusal text,
            // so a callback that throws cancels the download.
            try {
                const auto [percent, message] = download_progress(f.pos(), so_far.announced);
                callback(percent, message);
            } catch (...) {
                return QString::fromStdString(app_log::describe_exception(std::current_exception()));
            }
        }
        return {};
    };
    const ServiceReply reply = run_service_request(options, [&](ServiceRequest& request) { request.get(url); });
    if (!reply.ok()) return fail(reply.error);
    // The sink refuses a body that is too long; this catches one that ended early. The partial
    // data stays in the file, and update() discards it.
    if (reply.received != reply.announced)
        return fail(QStringLiteral("received %1 of %2 bytes").arg(reply.received).arg(reply.announced));
    return true;
}

}  // namespace clavory
