#pragma once
// One request to the maker's web service, asynchronous on the thread that makes
// it. Only https addresses are contacted and the peer's certificate is always
// verified against the configuration given; a redirect is followed only to the
// request's own origin (or to a host the caller allows) and only over https;
// the transfer ends after `timeout_ms` without progress; an answer longer than
// `max_body` ends it too. `finished` comes exactly once, also for an address
// that was refused without contact.

#include <functional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "update/service_endpoint.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace clavory {

struct ServiceReply {
    int status = 0;       // HTTP status of the final answer; 0 without one
    QByteArray body;      // empty when a sink took the body
    qint64 received = 0;  // body bytes received
    qint64 announced = -1;  // the Content-Length of the answer, -1 without one
    QString error;        // empty when the answer arrived whole
    bool ok() const { return error.isEmpty(); }
};

class ServiceRequest : public QObject {
    Q_OBJECT

public:
    struct Options {
        QSslConfiguration tls;
        int timeout_ms = 30000;
        qint64 max_body = 1 << 20;
        QStringList redirect_hosts;  // hosts besides the request's own a redirect may reach
        // Judges the answer's head before any of its body is taken; a non-empty
        // text refuses it and becomes the error.
        std::function<QString(const ServiceReply& head)> check_head;
        // Takes the body piece by piece instead of keeping it; a non-empty text ends the transfer.
        std::function<QString(const QByteArray& piece, const ServiceReply& so_far)> sink;
        QList<QPair<QByteArray, QByteArray>> headers;
        qsizetype piece_size = 0;  // largest piece handed to the sink (0: as it comes)
    };
    // The options of a request to `endpoint` whose answer may hold `max_body` bytes.
    static Options options_for(const ServiceEndpoint& endpoint, qint64 max_body);

    explicit ServiceRequest(Options options, QObject* parent = nullptr);
    ~ServiceRequest() override;

    void get(const QUrl& url);
    void post(const QUrl& url, const QByteArray& body, const QByteArray& content_type);
    // Takes over `multipart`.
    void post(const QUrl& url, QHttpMultiPart* multipart);

    bool is_finished() const { return _done; }
    const ServiceReply& reply() const { return _reply; }

signals:
    void finished(const clavory::ServiceReply& reply);

private:
    bool _refuse_scheme(const QUrl& url);
    void _watch(QNetworkReply* reply, const QUrl& url);
    void _on_ready_read();
    void _on_finished();
    void _fail(const QString& error);
    bool _check_head();
    void _finish();

    Options _options;
    QNetworkAccessManager* _manager = nullptr;
    QPointer<QNetworkReply> _network_reply;
    QUrl _origin;
    ServiceReply _reply;
    bool _head_checked = false;
    bool _done = false;
};

// Runs one request on the calling thread's own event loop and waits for its
// end: the way of a worker thread. `start` sends it (get or post).
ServiceReply run_service_request(const ServiceRequest::Options& options,
                                 const std::function<void(ServiceRequest&)>& start);

}  // namespace clavory
