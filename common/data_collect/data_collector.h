#pragma once
// The usage statistics: one tracking request per usage or crash event, in the
// form of the Matomo tracking HTTP API (a GET whose query carries the event).
// Requests go out without waiting; their replies and failures are ignored.
//
// The endpoint is a build setting (CLAVORY_USAGE_STATS_URL), empty unless the
// build sets one; with no endpoint nothing is sent and nothing is written. Only
// https addresses are used. The site number is 7 in the "prod" environment and
// 8 in any other.
//
// Threads: the collector and its network access live on the GUI thread; an
// event raised on another thread is handed to it queued. No argument of the
// user's (addresses, texts, paths) is sent beyond what each event names.

#include <exception>
#include <optional>

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

class QNetworkAccessManager;

namespace clavory {

class DataCollector : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QUrl endpoint;             // the tracking address; empty: nothing is sent
        QString environment;       // the build's environment: "prod", "dev", ...
        QString version;           // the application version, sent with every event
        QString user_agent;        // the requests' User-Agent header
        QSslConfiguration tls;     // the requests' TLS configuration
        QString visitor_id_file;   // where the visitor id is kept
        int transfer_timeout_ms = 15000;
    };

    // The settings of this build: its endpoint, environment and version, the
    // application's user agent, the system's TLS configuration and the visitor
    // id file in the application data folder.
    static Settings build_settings();

    // The collector of the process with the build's settings, created on the first call.
    static DataCollector& instance();

    explicit DataCollector(Settings settings, QObject* parent = nullptr);
    ~DataCollector() override;

    // 7 for "prod", 8 for any other environment.
    static int site_for_environment(const QString& environment);
    int site_id() const { return site_for_environment(_settings.environment); }

    // From now on each finished import and each successful sync of the library
    // bridge is reported. Binding twice changes nothing.
    void bind_events();

    // The events. Category, action, name and value of each, as sent:
    void click_banner(const QString& language_name, const QString& url);  // click_banner, click, banner:<language>
    void export_aaf(bool succeed);      // export_timeline, export, AAF, 1 or 0
    void export_xml(bool succeed);      // export_timeline, export, XML, 1 or 0
    void export_fcpxml(bool succeed);   // export_timeline, export, FCPXML, 1 or 0
    void export_davinci(bool succeed);  // export_timeline, export, Davinci, 1 or 0
    void user_bits(int sync_type);      // user_bits, sync_type, user_bits:<SyncType name>
    // feedback, feedback, feedback-uploaded, 1; none of the arguments is sent.
    void feedback(const QString& email, const QString& subject, const QString& content, const QStringList& file_urls);

    // One crash event: the error's message and type and the source place it
    // came from.
    void capture_exception(const QString& type_name, const QString& message, const QString& source_file,
                           int source_line);
    // The same for a caught exception (its dynamic type's name and what()).
    void capture_exception(std::exception_ptr error, const QString& source_file, int source_line);

    // The query of one usage event, as it is sent.
    QUrlQuery event_query(const QString& category, const QString& action, const QString& name,
                          std::optional<int> value);
    // The random visitor id (16 hex digits), read from its file or made and kept there.
    QString visitor_id();

private:
    void send_event(const QString& category, const QString& action, const QString& name, std::optional<int> value);
    // Sends on the collector's thread; nothing without a usable endpoint.
    void send(QUrlQuery query);
    QUrlQuery base_query();
    bool endpoint_usable();

    Settings _settings;
    QString _visitor_id;
    QNetworkAccessManager* _network = nullptr;
    bool _bound = false;
    bool _endpoint_checked = false;
    bool _endpoint_ok = false;
};

}  // namespace clavory
