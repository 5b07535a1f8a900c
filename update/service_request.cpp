/*
 * Sends one https request and gathers its answer into a ServiceReply. get and post check the
 * address and hand the network reply to _watch, whose connections drive the rest: redirects are
 * judged, the head is checked once, the body is taken in pieces, and the end passes through
 * _finish. Failures found on the way go through _fail, which records the text and aborts the
 * transfer. run_service_request wraps this in a local event loop for callers that want to wait.
 */
#include "update/service_request.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace clavory {
namespace {

bool same_origin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(443) == b.port(443);
}

// Errors of the transport itself; the others only name the HTTP status the
// service answered with, whose answer is still judged by its caller.
bool is_transport_error(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    const int code = static_cast<int>(error);
    // Qt numbers content errors from 201 and server errors from 401: a 404 arrives as 203 and a
    // 500 as 401. Timeouts, refused connections and TLS failures have codes outside both ranges.
    if (error == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499)) return false;
    // A 400 (and a 418) comes as an invalid protocol operation, a 407 as a
    // proxy's demand: with a status on the reply they are the answer too.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return !(status >= 400 && (error == QNetworkReply::ProtocolInvalidOperationError ||
                               error == QNetworkReply::ProxyAuthenticationRequiredError));
}

QNetworkRequest request_for(const QUrl& url, const ServiceRequest::Options& options)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : options.headers) request.setRawHeader(name, value);
    request.setSslConfiguration(options.tls);
    request.setTransferTimeout(options.timeout_ms);
    // Under this policy a redirect waits until redirectAllowed is emitted, which the handler in
    // _watch does for permitted targets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    return request;
}

}  // namespace

// Leaves the redirect hosts, headers, head check and sink unset; a caller that needs them adds
// them afterwards.
ServiceRequest::Options ServiceRequest::options_for(const ServiceEndpoint& endpoint, qint64 max_body)
{
    Options options;
    options.tls = endpoint.tls;
    options.timeout_ms = endpoint.timeout_ms;
    options.max_body = max_body;
    return options;
}

ServiceRequest::ServiceRequest(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _manager(new QNetworkAccessManager(this))
{
    // Overrides whatever verify mode came with the given configuration.
    _options.tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

ServiceRequest::~ServiceRequest()
{
    if (_network_reply) {
        // Disconnected first, because abort() emits finished at once and would call _on_finished
        // on an object being destroyed.
        _network_reply->disconnect(this);
        _network_reply->abort();
    }
}

bool ServiceRequest::_refuse_scheme(const QUrl& url)
{
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) return false;
    _reply.error = url.isEmpty() ? QStringLiteral("no service address") : QStringLiteral("not an https address");
    // Reported from the event loop, so that the caller has connected first.
    QTimer::singleShot(0, this, [this] { _finish(); });
    return true;
}

void ServiceRequest::get(const QUrl& url)
{
    if (_refuse_scheme(url)) return;
    QNetworkRequest request = request_for(url, _options);
    _watch(_manager->get(request), url);
}

void ServiceRequest::post(const QUrl& url, const QByteArray& body, const QByteArray& content_type)
{
    if (_refuse_scheme(url)) return;
    QNetworkRequest request = request_for(url, _options);
    request.setHeader(QNetworkRequest::ContentTypeHeader, content_type);
    _watch(_manager->post(request, body), url);
}

void ServiceRequest::post(const QUrl& url, QHttpMultiPart* multipart)
{
    // Adopted before the address is checked, so that a refused post frees it as well.
    multipart->setParent(this);
    if (_refuse_scheme(url)) return;
    QNetworkRequest request = request_for(url, _options);
    _watch(_manager->post(request, multipart), url);
}

void ServiceRequest::_watch(QNetworkReply* reply, const QUrl& url)
{
    _network_reply = reply;
    // Stays the requested address through a chain of redirects: the second hop is compared with
    // it, not with the first hop.
    _origin = url;
    reply->setParent(this);
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        const bool allowed_host =
            _options.redirect_hosts.contains(target.host(), Qt::CaseInsensitive) && target.scheme() == QLatin1String("https");
        if (same_origin(target, _origin) || allowed_host) {
            emit reply->redirectAllowed();
            return;
        }
        _fail(QStringLiteral("redirect refused: ") + target.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    });
    connect(reply, &QNetworkReply::readyRead, this, &ServiceRequest::_on_ready_read);
    connect(reply, &QNetworkReply::finished, this, &ServiceRequest::_on_finished);
}

bool ServiceRequest::_check_head()
{
    // Reached from both the data and the end handler; a later call repeats the first verdict
    // without asking check_head again.
    if (_head_checked) return _reply.error.isEmpty();
    _head_checked = true;
    _reply.status = _network_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (_network_reply->hasRawHeader("content-length")) {
        bool number = false;
        const qint64 length = _network_reply->rawHeader("content-length").trimmed().toLongLong(&number);
        // -2 marks a length that is not a number, so a test for a negative value catches it
        // together with the -1 of a missing header.
        _reply.announced = number ? length : -2;
    }
    if (_options.check_head) {
        const QString refusal = _options.check_head(_reply);
        if (!refusal.isEmpty()) {
            _fail(refusal);
            return false;
        }
    }
    return true;
}

void ServiceRequest::_on_ready_read()
{
    if (!_network_reply || !_reply.error.isEmpty()) return;
    if (!_check_head()) return;
    for (;;) {
        const QByteArray piece =
            _options.piece_size > 0 ? _network_reply->read(_options.piece_size) : _network_reply->readAll();
        if (piece.isEmpty()) return;
        _reply.received += piece.size();
        // Tested before the piece is kept or passed on. With a limit of 65536, an answer of
        // exactly 65536 bytes passes and one more byte ends it.
        if (_reply.received > _options.max_body) {
            _fail(QStringLiteral("answer larger than %1 bytes").arg(_options.max_body));
            return;
        }
        if (_options.sink) {
            const QString refusal = _options.sink(piece, _reply);
            if (!refusal.isEmpty()) {
                _fail(refusal);
                return;
            }
        } else {
            _reply.body += piece;
        }
    }
}

void ServiceRequest::_on_finished()
{
    if (!_network_reply) return;
    QNetworkReply* reply = _network_reply;
    if (_reply.error.isEmpty()) {
        if (is_transport_error(*reply)) {
            _reply.error = reply->errorString();
            if (_reply.error.isEmpty()) _reply.error = QStringLiteral("transfer failed");
        } else {
            // Takes what is still buffered, and has the head judged for an answer without a body,
            // which may bring no readyRead.
            _on_ready_read();
            if (_reply.error.isEmpty()) _check_head();
        }
    }
    _network_reply = nullptr;
    reply->deleteLater();
    _finish();
}

// The first error stays, so the cancellation that abort() causes does not replace it. _on_finished
// runs inside abort() and clears _network_reply, so callers return right after this call instead
// of reading on.
void ServiceRequest::_fail(const QString& error)
{
    if (_reply.error.isEmpty()) _reply.error = error;
    if (_network_reply) _network_reply->abort();  // finishes it: _on_finished reports
}

void ServiceRequest::_finish()
{
    if (_done) return;
    // Set before the signal, so a receiver already sees is_finished() as true.
    _done = true;
    emit finished(_reply);
}

ServiceReply run_service_request(const ServiceRequest::Options& options,
                                 const std::function<void(ServiceRequest&)>& start)
{
    ServiceRequest request(options);
    QEventLoop loop;
    QObject::connect(&request, &ServiceRequest::finished, &loop, &QEventLoop::quit);
    start(request);
    // quit() has no effect on a loop that is not running yet, so entering it after a request that
    // ended inside start would wait forever.
    if (!request.is_finished()) loop.exec();
    return request.reply();
}

}  // namespace clavory
