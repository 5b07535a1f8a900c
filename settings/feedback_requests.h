#pragma once
// The pieces of the two feedback requests that do not depend on widgets: the
// form body, the attachment check and the judging of the service's answers.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace clavory {

// application/x-www-form-urlencoded, UTF-8: every name and value percent-encoded,
// so that "+", "&" and "=" arrive as typed.
QByteArray form_body(const QList<QPair<QString, QString>>& fields);

struct Attachment {
    QByteArray bytes;      // the file's content, read once
    QString upload_name;   // the base name, never the local path
    QString refusal_key;   // empty: accepted; else the translation key to show
};
// An attachment is a regular file of fewer than `limit` bytes that decodes as PNG or JPEG.
Attachment read_attachment(const QString& path, qint64 limit);

// True when `body` is a JSON object whose "status" is the number 200.
bool service_accepted(const QByteArray& body);
// The "file_url" of an accepted upload answer; none otherwise.
std::optional<QString> uploaded_address(const QByteArray& body);

}  // namespace clavory
