/*
 * Usage events and errors become GET requests to one configured endpoint. A report is reduced to a
 * category, action, name and optional value, or to an error's type, text and place, and then takes
 * a common route: over to the collector's own thread, past the endpoint check, into a query built
 * on shared fields, and out through the network manager. Because that route runs on one thread,
 * the cached check, visitor id and manager need no lock. Sending does not wait for an answer, and
 * none is looked at.
 */
#include "common/data_collect/data_collector.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"

#ifndef CLAVORY_USAGE_STATS_URL
#define CLAVORY_USAGE_STATS_URL ""
#endif
#ifndef CLAVORY_ENV
#define CLAVORY_ENV "prod"
#endif
#ifndef CLAVORY_VERSION
#define CLAVORY_VERSION "0.0.0"
#endif

namespace clavory {

namespace {

QString sync_type_name(int sync_type)
{
    switch (sync_type) {
    case SyncType::TimeCode:
        return QStringLiteral("TimeCode");
    case SyncType::TimeCodeAndDateTime:
        return QStringLiteral("TimeCodeAndDateTime");
    case SyncType::TimeCodeAndUserBits:
        return QStringLiteral("TimeCodeAndUserBits");
    case SyncType::TimeCodeAndSoundRoll:
        return QStringLiteral("TimeCodeAndSoundRoll");
    }
    return {};
}

QString demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && text ? text.get() : name);
}

bool is_visitor_id(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(text).hasMatch();
}

}  // namespace

DataCollector::Settings DataCollector::build_settings()
{
    Settings settings;
    settings.endpoint = QUrl(QStringLiteral(CLAVORY_USAGE_STATS_URL));
    settings.environment = QStringLiteral(CLAVORY_ENV);
    settings.version = QStringLiteral(CLAVORY_VERSION);
    settings.user_agent = user_agent();
    settings.tls = QSslConfiguration::defaultConfiguration();
    settings.visitor_id_file = QDir(application_data_path()).filePath(QStringLiteral("visitor_id"));
    return settings;
}

DataCollector& DataCollector::instance()
{
    static DataCollector collector(build_settings());
    return collector;
}

// Only the thread an object lives in may move it elsewhere, which holds here in its constructor.
// An object with a parent must stay in its parent's thread, so it is not moved.
DataCollector::DataCollector(Settings settings, QObject* parent) : QObject(parent), _settings(std::move(settings))
{
    // The network access belongs to the GUI thread, whoever asks first.
    if (const QCoreApplication* app = QCoreApplication::instance(); !parent && app && thread() != app->thread())
        moveToThread(app->thread());
}

DataCollector::~DataCollector() = default;

int DataCollector::site_for_environment(const QString& environment)
{
    // The match is exact: "prod" reports to site 7, and any other text, "Prod" included, to site
    // 8.
    return environment == QLatin1String("prod") ? 7 : 8;
}

void DataCollector::bind_events()
{
    // A second set of connections would report each import and sync twice.
    if (_bound) return;
    _bound = true;
    VantorWrapper& bridge = VantorWrapper::instance();
    connect(&bridge, &VantorWrapper::import_finished, this,
            [this] { send_event(QStringLiteral("import_files"), QStringLiteral("import"),
                                QStringLiteral("import-finished"), 1); });
    connect(&bridge, &VantorWrapper::sync_succeed, this,
            [this] { send_event(QStringLiteral("sync"), QStringLiteral("sync"), QStringLiteral("sync-succeed"), 1); });
}

void DataCollector::click_banner(const QString& language_name, const QString& url)
{
    (void)url;  // where the banner leads is not reported
    send_event(QStringLiteral("click_banner"), QStringLiteral("click"), QStringLiteral("banner:") + language_name,
               std::nullopt);
}

void DataCollector::export_aaf(bool succeed)
{
    send_event(QStringLiteral("export_timeline"), QStringLiteral("export"), QStringLiteral("AAF"), succeed ? 1 : 0);
}

void DataCollector::export_xml(bool succeed)
{
    send_event(QStringLiteral("export_timeline"), QStringLiteral("export"), QStringLiteral("XML"), succeed ? 1 : 0);
}

void DataCollector::export_fcpxml(bool succeed)
{
    send_event(QStringLiteral("export_timeline"), QStringLiteral("export"), QStringLiteral("FCPXML"), succeed ? 1 : 0);
}

void DataCollector::export_davinci(bool succeed)
{
    send_event(QStringLiteral("export_timeline"), QStringLiteral("export"), QStringLiteral("Davinci"), succeed ? 1 : 0);
}

void DataCollector::user_bits(int sync_type)
{
    const QString name = sync_type_name(sync_type);
    // An unknown number is logged and sends nothing, so no event carries a bare "user_bits:".
    if (name.isEmpty()) {
        app_log::warn("usage statistics: no sync type {}", sync_type);
        return;
    }
    send_event(QStringLiteral("user_bits"), QStringLiteral("sync_type"), QStringLiteral("user_bits:") + name,
               std::nullopt);
}

void DataCollector::feedback(const QString& email, const QString& subject, const QString& content,
                             const QStringList& file_urls)
{
    (void)email;
    (void)subject;
    (void)content;
    (void)file_urls;
    // The event is the same whatever the arguments hold; none of them is sent.
    send_event(QStringLiteral("feedback"), QStringLiteral("feedback"), QStringLiteral("feedback-uploaded"), 1);
}

void DataCollector::capture_exception(const QString& type_name, const QString& message, const QString& source_file,
                                      int source_line)
{
    // The network manager must be used in the thread it lives in. The lambda copies the arguments,
    // so they outlast the caller, and the queued call enters this method again on the right
    // thread, where this test lets it through.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [=, this] { capture_exception(type_name, message, source_file, source_line); },
            Qt::QueuedConnection);
        return;
    }
    if (!endpoint_usable()) return;
    QUrlQuery query = base_query();
    query.addQueryItem(QStringLiteral("ca"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("cra"), message);
    query.addQueryItem(QStringLiteral("cra_tp"), type_name);
    // The three values go in with one arg call, so a %1 inside the message stays as text; chained
    // calls would replace it.
    query.addQueryItem(QStringLiteral("cra_st"), QStringLiteral("version: %1\n\n%2: %3").arg(_settings.version, type_name, message));
    query.addQueryItem(QStringLiteral("cra_ru"), source_file);
    query.addQueryItem(QStringLiteral("cra_rl"), QString::number(source_line));
    send(std::move(query));
}

void DataCollector::capture_exception(std::exception_ptr error, const QString& source_file, int source_line)
{
    if (!error) return;
    try {
        // Rethrown in the caller's thread; the type and text are copied out before the other
        // overload may queue them.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        capture_exception(demangled(typeid(e).name()), QString::fromUtf8(e.what()), source_file, source_line);
    } catch (...) {
        // Outside std::exception there is no text to read, so the message stays empty and the type
        // and place are reported.
        const std::type_info* type = abi::__cxa_current_exception_type();
        capture_exception(type ? demangled(type->name()) : QStringLiteral("unknown"), QString(), source_file,
                          source_line);
    }
}

QUrlQuery DataCollector::base_query()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("idsite"), QString::number(site_id()));
    query.addQueryItem(QStringLiteral("rec"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("apiv"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("send_image"), QStringLiteral("0"));
    // Asking for the id may create it and write its file, so the senders check the endpoint before
    // they build a query.
    query.addQueryItem(QStringLiteral("_id"), visitor_id());
    query.addQueryItem(QStringLiteral("dimension1"), _settings.version);
    return query;
}

QUrlQuery DataCollector::event_query(const QString& category, const QString& action, const QString& name,
                                     std::optional<int> value)
{
    QUrlQuery query = base_query();
    query.addQueryItem(QStringLiteral("e_c"), category);
    query.addQueryItem(QStringLiteral("e_a"), action);
    query.addQueryItem(QStringLiteral("e_n"), name);
    // Tests whether a value was given, not whether it is nonzero: the 0 of a failed export is
    // sent.
    if (value) query.addQueryItem(QStringLiteral("e_v"), QString::number(*value));
    return query;
}

QString DataCollector::visitor_id()
{
    if (!_visitor_id.isEmpty()) return _visitor_id;
    const QString& path = _settings.visitor_id_file;
    if (QFile file(path); !path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // A kept id is 16 characters, so 64 bytes are ample, and trimming allows a final line
        // break. Text of any other form is ignored and replaced by a new id below.
        const QString kept = QString::fromLatin1(file.read(64)).trimmed();
        if (is_visitor_id(kept)) return _visitor_id = kept;
    }
    const quint64 number = QRandomGenerator::system()->generate64();
    // Padded with zeros to 16 hex digits, so that is_visitor_id accepts it in the next run: 255
    // becomes 00000000000000ff.
    _visitor_id = QStringLiteral("%1").arg(number, 16, 16, QLatin1Char('0'));
    if (!path.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes beside the target and replaces it at commit, so a failed write leaves
        // no half id there. The new id still serves this run from memory.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(_visitor_id.toLatin1()) < 0 || !file.commit())
            app_log::warn("usage statistics: the visitor id could not be kept");
    }
    return _visitor_id;
}

void DataCollector::send_event(const QString& category, const QString& action, const QString& name,
                               std::optional<int> value)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [=, this] { send_event(category, action, name, value); }, Qt::QueuedConnection);
        return;
    }
    if (!endpoint_usable()) return;
    send(event_query(category, action, name, value));
}

bool DataCollector::endpoint_usable()
{
    // Decided once, so the warning appears at most once. An empty endpoint turns reporting off
    // silently; an http address or one without a host turns it off with the warning.
    if (!_endpoint_checked) {
        _endpoint_checked = true;
        const QUrl& endpoint = _settings.endpoint;
        _endpoint_ok = !endpoint.isEmpty() && endpoint.isValid() && endpoint.scheme() == QLatin1String("https") &&
                       !endpoint.host().isEmpty();
        if (!endpoint.isEmpty() && !_endpoint_ok)
            app_log::warn("usage statistics: the endpoint is not an https address; nothing is sent");
    }
    return _endpoint_ok;
}

void DataCollector::send(QUrlQuery query)
{
    QUrl url = _settings.endpoint;
    // Replaces any query that the endpoint address itself carried.
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, _settings.user_agent);
    request.setTransferTimeout(_settings.transfer_timeout_ms);
    if (!_settings.tls.isNull()) request.setSslConfiguration(_settings.tls);
    // Made on first use, in the collector's thread, and owned by the collector as its child.
    if (!_network) _network = new QNetworkAccessManager(this);
    QNetworkReply* reply = _network->get(request);
    // The reply is deleted once it finishes, whether it succeeded, failed or timed out; otherwise
    // replies would pile up under the manager.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace clavory
