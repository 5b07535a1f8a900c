#pragma once
// What a version check learned about the newest version.

#include <optional>

#include <QString>

namespace clavory {

class UpdateInformation {
public:
    UpdateInformation(QString version, QString uri, std::optional<QString> checksum = std::nullopt)
        : _version(std::move(version)), _uri(std::move(uri)), _checksum(std::move(checksum))
    {
    }

    const QString& version() const { return _version; }
    // The address of the installation package; empty when the service was not asked.
    const QString& uri() const { return _uri; }
    // The package's MD5 as the service gave it.
    const std::optional<QString>& checksum() const { return _checksum; }
    // The package's SHA-256 when the service gave one; checked in place of the MD5.
    const std::optional<QString>& sha256() const { return _sha256; }
    void set_sha256(std::optional<QString> digest) { _sha256 = std::move(digest); }

private:
    QString _version;
    QString _uri;
    std::optional<QString> _checksum;
    std::optional<QString> _sha256;
};

}  // namespace clavory
