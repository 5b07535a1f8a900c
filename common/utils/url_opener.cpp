/*
 * Sends an address through one process-wide replaceable function, or to the desktop when that is
 * empty.
 */
#include "common/utils/url_opener.h"

#include <QDesktopServices>

namespace clavory {
namespace {

UrlOpener& current_opener()
{
    static UrlOpener opener;
    return opener;
}

}  // namespace

bool open_url(const QUrl& url)
{
    if (url.isEmpty()) return false;
    // An empty std::function tests false, so the call falls through to QDesktopServices.
    if (const UrlOpener& opener = current_opener()) return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener set_url_opener(UrlOpener opener)
{
    UrlOpener before = std::move(current_opener());
    current_opener() = std::move(opener);
    return before;
}

}  // namespace clavory
