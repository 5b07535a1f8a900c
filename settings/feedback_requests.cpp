/*
 * Encodes the report's fields, loads and checks a picture, and decides whether an answer means
 * success. Failures come back as values: a refused picture carries a translation key and no bytes,
 * a refused answer is an empty optional.
 */
#include "settings/feedback_requests.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace clavory {

// The pair "a b" and "1&2" becomes a%20b=1%262; the only bare "&" and "=" are the separators.
QByteArray form_body(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

Attachment read_attachment(const QString& path, qint64 limit)
{
    Attachment attachment;
    attachment.upload_name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.isSymLink() || !file.open(QIODevice::ReadOnly)) {
        attachment.refusal_key = QStringLiteral("setting_feedback_picture_upload_failed");
        return attachment;
    }
    // One read, one byte past the limit, so that a file that grew is seen too.
    attachment.bytes = file.read(limit);
    // A full read means the file has `limit` bytes or more: with a limit of 10, 9 bytes pass and
    // 10 are refused.
    if (attachment.bytes.size() >= limit) {
        attachment.bytes.clear();
        attachment.refusal_key = QStringLiteral("setting_feedback_picture_limit_5mb");
        return attachment;
    }
    QBuffer buffer(&attachment.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Detected from the bytes, not the file extension, so a PNG named x.jpg passes. The read()
    // below then decodes the whole picture.
    const QByteArray format = reader.format();
    if ((format != "png" && format != "jpeg") || reader.read().isNull()) {
        attachment.bytes.clear();
        attachment.refusal_key = QStringLiteral("setting_feedback_picture_upload_failed");
    }
    return attachment;
}

namespace {

// The status must be a JSON number; the string "200" is refused.
std::optional<QJsonObject> accepted_object(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue status = document.object().value(QLatin1String("status"));
    if (!status.isDouble() || status.toDouble() != 200) return std::nullopt;
    return document.object();
}

}  // namespace

bool service_accepted(const QByteArray& body) { return accepted_object(body).has_value(); }

std::optional<QString> uploaded_address(const QByteArray& body)
{
    const auto object = accepted_object(body);
    if (!object) return std::nullopt;
    const QJsonValue address = object->value(QLatin1String("file_url"));
    // An empty address counts as none, even in an accepted answer.
    if (!address.isString() || address.toString().isEmpty()) return std::nullopt;
    return address.toString();
}

}  // namespace clavory
