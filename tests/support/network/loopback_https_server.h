#pragma once
// A small HTTPS service on the loopback address for tests of the application's
// network clients: it makes a certificate of its own with the openssl program,
// answers each request by a scripted route (404 without one), and keeps every
// request it received. Clients trust it only through client_tls().
//
// Request bodies may come with a Content-Length or chunked. Lives on the
// thread that created it; requests are served by that thread's
// event loop, so a test waits with wait_for_requests() (or QTest::qWaitFor).

#include <functional>
#include <map>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QSslServer;
class QSslSocket;

namespace test_support {

class LoopbackHttpsServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // as sent: path and query
        QUrl url;                              // the target resolved against the server's address
        std::map<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray content_type = "text/plain";
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Keeps the request unanswered, for a client's timeout.
        bool hold = false;
        // Sends the body in chunked transfer coding, pieces of this size (0: not chunked).
        qsizetype chunk_size = 0;
        // Announces this Content-Length instead of the body's (-1: the body's;
        // -2: none at all, the end of the body then closes the connection).
        qint64 content_length = -1;
        // Sends the head and this many body bytes, then neither more nor the end (-1: all).
        qsizetype stall_after = -1;
        // Closes the connection once the reply is written.
        bool close = false;
    };

    using Route = std::function<Response(const Request&)>;

    explicit LoopbackHttpsServer(QObject* parent = nullptr);
    ~LoopbackHttpsServer() override;

    // Makes the certificate and listens on 127.0.0.1 at a free port. False, with
    // error() telling why, when openssl or the socket fails.
    bool start();
    const QString& error() const { return _error; }

    quint16 port() const;
    // "https://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    // A client configuration that trusts this server's certificate and no other.
    QSslConfiguration client_tls() const;
    const QSslCertificate& certificate() const { return _certificate; }

    // Answers requests of the method whose path (without the query) is `path`.
    void route(const QByteArray& method, const QString& path, Route answer);

    const QList<Request>& requests() const { return _requests; }
    void clear_requests() { _requests.clear(); }
    // Serves events until `count` requests have come in; false after timeout_ms.
    bool wait_for_requests(int count, int timeout_ms = 30000);

signals:
    void request_received(const test_support::LoopbackHttpsServer::Request& request);

private:
    void on_connection();
    void on_ready_read(QSslSocket* socket);
    Response answer(const Request& request) const;

    QTemporaryDir _folder;
    QSslServer* _server = nullptr;
    QSslCertificate _certificate;
    QString _error;
    std::map<std::pair<QByteArray, QString>, Route> _routes;
    QList<Request> _requests;
};

}  // namespace test_support
