/*
 * Serves scripted HTTPS answers on the event loop of its thread. start() makes a key and
 * certificate, loads them and listens; each accepted socket then feeds on_ready_read, which cuts
 * whole requests out of the bytes, asks answer() for the response, records the request and writes
 * the reply. Bytes of an unfinished request wait in a property of their socket, so connections do
 * not mix. url() and client_tls() are of use only after start() has succeeded.
 */
#include "network/loopback_https_server.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <csignal>

#include "process/test_children.h"

namespace test_support {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    }
    return "Status";
}

// Bytes of the connection not yet taken by a request.
constexpr const char* kPending = "loopback_pending";

}  // namespace

QByteArray LoopbackHttpsServer::Request::header(const QByteArray& name) const
{
    // Names are stored in lower case by on_ready_read. An absent header and an empty one look the
    // same to the caller.
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

LoopbackHttpsServer::LoopbackHttpsServer(QObject* parent) : QObject(parent) {}

LoopbackHttpsServer::~LoopbackHttpsServer() = default;

bool LoopbackHttpsServer::start()
{
    if (!_folder.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString key_path = _folder.filePath(QStringLiteral("key.pem"));
    const QString cert_path = _folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Must come before start(), because the setup runs in the child between fork and exec.
    test_children::end_with_this_process(openssl, SIGKILL);
    // -nodes leaves the key without a passphrase, so it loads without a prompt. The subjectAltName
    // holds the address that url() uses, which the client's check of the host needs.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key_path, QStringLiteral("-out"), cert_path, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        _error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    QFile cert_file(cert_path);
    QFile key_file(key_path);
    if (!cert_file.open(QIODevice::ReadOnly) || !key_file.open(QIODevice::ReadOnly)) {
        _error = QStringLiteral("the certificate files cannot be read");
        return false;
    }
    _certificate = QSslCertificate(cert_file.readAll(), QSsl::Pem);
    const QSslKey key(key_file.readAll(), QSsl::Ec, QSsl::Pem);
    if (_certificate.isNull() || key.isNull()) {
        _error = QStringLiteral("the certificate or key cannot be loaded");
        return false;
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(_certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server = new QSslServer(this);
    _server->setSslConfiguration(tls);
    // This signal comes once the connection is in the queue, so nextPendingConnection() can find
    // it.
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpsServer::on_connection);
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        _error = _server->errorString();
        return false;
    }
    return true;
}

quint16 LoopbackHttpsServer::port() const { return _server ? _server->serverPort() : 0; }

QUrl LoopbackHttpsServer::url(const QString& path) const
{
    // The path goes in last, so an escape such as %20 in it is not taken for a place marker.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

QSslConfiguration LoopbackHttpsServer::client_tls() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the system's authorities rather than adding to them; the self-signed certificate is
    // its own authority.
    tls.setCaCertificates({_certificate});
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

void LoopbackHttpsServer::route(const QByteArray& method, const QString& path, Route answer)
{
    // Upper case matches the lookup in answer(). A second route for the same method and path
    // replaces the first.
    _routes[{method.toUpper(), path}] = std::move(answer);
}

bool LoopbackHttpsServer::wait_for_requests(int count, int timeout_ms)
{
    // Counts requests already in since the last clear_requests(), held ones too. Waiting runs the
    // event loop, without which the server on this thread could not answer.
    return QTest::qWaitFor([&] { return _requests.size() >= count; }, timeout_ms);
}

void LoopbackHttpsServer::on_connection()
{
    while (QTcpSocket* next = _server->nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(next);
        if (!socket) {
            next->deleteLater();
            continue;
        }
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before the connect above may raise no further signal, so they are taken
        // here.
        if (socket->bytesAvailable() > 0) on_ready_read(socket);
    }
}

namespace {

// The body of a chunked message from `from` on: false while it is incomplete;
// `end` is where the message ends.
bool dechunk(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end)
{
    body.clear();
    qsizetype at = from;
    for (;;) {
        const qsizetype line_end = buffer.indexOf("\r\n", at);
        if (line_end < 0) return false;
        bool ok = false;
        // The size is hexadecimal and may carry an extension after a semicolon: "1a;x=y" means 26
        // bytes.
        const qsizetype size = buffer.mid(at, line_end - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok) return false;
        at = line_end + 2;
        // In "5\r\nhello\r\n0\r\n\r\n", read from 0, the first chunk ends at 10, the zero chunk's
        // line at 13, and end becomes 15, the whole length.
        if (size == 0) {
            const qsizetype trailer_end = buffer.indexOf("\r\n", at);
            if (trailer_end < 0) return false;
            end = trailer_end + 2;
            return true;
        }
        if (buffer.size() < at + size + 2) return false;
        body += buffer.mid(at, size);
        at += size + 2;
    }
}

}  // namespace

void LoopbackHttpsServer::on_ready_read(QSslSocket* socket)
{
    QByteArray buffer = socket->property(kPending).toByteArray() + socket->readAll();
    // One read may hold several requests or part of one. A break leaves the unfinished request in
    // the buffer, to be parsed again from its start when more arrives.
    for (;;) {
        const qsizetype head_end = buffer.indexOf("\r\n\r\n");
        if (head_end < 0) break;
        const QList<QByteArray> lines = buffer.left(head_end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        qsizetype end = 0;
        if (request.header("transfer-encoding").toLower().contains("chunked")) {
            if (!dechunk(buffer, head_end + 4, request.body, end)) break;
        } else {
            const qsizetype length = request.header("content-length").toLongLong();
            if (buffer.size() < head_end + 4 + length) break;
            request.body = buffer.mid(head_end + 4, length);
            end = head_end + 4 + length;
        }
        buffer.remove(0, end);
        request.url = url().resolved(QUrl::fromEncoded(request.target));

        const Response response = answer(request);
        // The route has already run, so it does not find its own request in requests(). Recording
        // before the hold check lets tests count unanswered requests.
        _requests.append(request);
        emit request_received(request);
        if (response.hold) continue;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        reply += "Content-Type: " + response.content_type + "\r\n";
        // Without a length the client can tell the end of the body only from the closed
        // connection.
        const bool closing = response.close || response.content_length == -2;
        if (response.content_length >= 0)
            reply += "Content-Length: " + QByteArray::number(response.content_length) + "\r\n";
        else if (response.content_length == -1 && response.chunk_size == 0)
            reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (response.chunk_size > 0) reply += "Transfer-Encoding: chunked\r\n";
        for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
        reply += closing ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        QByteArray body = response.body;
        // Cuts only what is sent, after the length was taken from the full body: 10 bytes with
        // stall_after 4 announce 10 and send 4.
        if (response.stall_after >= 0) body.truncate(response.stall_after);
        if (response.chunk_size > 0) {
            QByteArray coded;
            // Ten bytes in pieces of 4 become chunks of 4, 4 and 2. A stalled reply leaves out the
            // closing zero chunk, so the client keeps waiting.
            for (qsizetype at = 0; at < body.size(); at += response.chunk_size) {
                const QByteArray piece = body.mid(at, response.chunk_size);
                coded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            if (response.stall_after < 0) coded += "0\r\n\r\n";
            body = coded;
        }
        socket->write(reply + body);
        // A stalled connection stays open even when closing is set, or the client would see an end
        // instead of silence.
        if (response.stall_after >= 0) continue;
        if (closing) socket->disconnectFromHost();
    }
    socket->setProperty(kPending, buffer);
}

LoopbackHttpsServer::Response LoopbackHttpsServer::answer(const Request& request) const
{
    // path() is decoded and has no query: /a%20b?x=1 is looked up as "/a b".
    const auto it = _routes.find({request.method.toUpper(), request.url.path()});
    if (it != _routes.end()) return it->second(request);
    Response missing;
    missing.status = 404;
    missing.body = "no route";
    return missing;
}

}  // namespace test_support
