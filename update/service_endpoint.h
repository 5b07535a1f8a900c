#pragma once
// Where the maker's web service is and how the program trusts it. The build
// settings give the default; a test puts its loopback service in their place.
// An empty base address means the build has no service: nothing is ever asked.

#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace clavory {

struct ServiceEndpoint {
    QUrl base;                    // https, path /api/ (read as ending in "/" without one); empty: no service
    QSslConfiguration tls;        // the certificates trusted; peers are always verified
    int timeout_ms = 30000;       // longest wait for the connection or for more data
    QStringList package_hosts;    // hosts besides the base's that may serve a package
    qint64 package_max_bytes = 0; // largest package accepted
    bool shipped = false;         // false: a development build, which never asks
    QUrl download_page;           // the maker's download page; empty: none

    // The reference resolved against the base, taken as a folder: the same for
    // "https://host/api" and "https://host/api/". Empty without a base.
    QUrl resolved(const QString& reference) const;
};

// The endpoint in force; safe to call from any thread.
ServiceEndpoint service_endpoint();
// Replaces it and returns the one before.
ServiceEndpoint set_service_endpoint(const ServiceEndpoint& endpoint);
// The endpoint of the build settings.
ServiceEndpoint build_service_endpoint();

}  // namespace clavory
