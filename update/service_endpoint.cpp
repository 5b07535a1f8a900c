/*
 * Builds the default service endpoint from the build settings and keeps the one in force in a
 * function-local static. Both accessors take the same mutex and pass the endpoint by value, so a
 * caller works on its own copy while another thread replaces it.
 */
#include "update/service_endpoint.h"

#include <mutex>

#include "common/utils/platform.h"
#include "config.h"

#ifndef CLAVORY_DOWNLOAD_PAGE_URL
#define CLAVORY_DOWNLOAD_PAGE_URL ""
#endif
#ifndef CLAVORY_PACKAGE_HOSTS
#define CLAVORY_PACKAGE_HOSTS ""
#endif
#ifndef CLAVORY_PACKAGE_MAX_BYTES
#define CLAVORY_PACKAGE_MAX_BYTES 1073741824
#endif

namespace clavory {
namespace {

std::mutex& endpoint_mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Gives a reference into shared state, so the caller holds endpoint_mutex() while using it.
ServiceEndpoint& current_endpoint()
{
    static ServiceEndpoint endpoint = build_service_endpoint();
    return endpoint;
}

}  // namespace

QUrl ServiceEndpoint::resolved(const QString& reference) const
{
    if (base.isEmpty()) return {};
    // The base names a folder: without its final "/" a relative reference would
    // take the place of its last segment ("api").
    QUrl folder = base;
    if (!folder.path().endsWith(QLatin1Char('/'))) folder.setPath(folder.path() + QLatin1Char('/'));
    return folder.resolved(QUrl(reference));
}

ServiceEndpoint build_service_endpoint()
{
    ServiceEndpoint endpoint;
    endpoint.base = QUrl(QString::fromUtf8(GLOBAL_SERVICE_BASE_URL));
    endpoint.tls = QSslConfiguration::defaultConfiguration();
    // Skipping empty parts keeps a trailing comma from adding an empty host.
    endpoint.package_hosts = QString::fromUtf8(CLAVORY_PACKAGE_HOSTS).split(QLatin1Char(','), Qt::SkipEmptyParts);
    endpoint.package_max_bytes = CLAVORY_PACKAGE_MAX_BYTES;
    endpoint.shipped = is_compiled_code();
    endpoint.download_page = QUrl(QString::fromUtf8(CLAVORY_DOWNLOAD_PAGE_URL));
    return endpoint;
}

ServiceEndpoint service_endpoint()
{
    std::lock_guard lock(endpoint_mutex());
    return current_endpoint();
}

ServiceEndpoint set_service_endpoint(const ServiceEndpoint& endpoint)
{
    std::lock_guard lock(endpoint_mutex());
    ServiceEndpoint before = current_endpoint();
    current_endpoint() = endpoint;
    return before;
}

}  // namespace clavory
