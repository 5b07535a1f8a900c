#pragma once
// Web pages open in the user's browser through one replaceable function, so that
// a test sees the address instead of a browser starting.

#include <functional>

#include <QUrl>

namespace clavory {

using UrlOpener = std::function<bool(const QUrl&)>;

// Opens the address with the current opener (QDesktopServices by default);
// false when nothing could open it. An empty address opens nothing.
bool open_url(const QUrl& url);

// Replaces the opener; an empty function restores QDesktopServices. Returns the
// opener in force before.
UrlOpener set_url_opener(UrlOpener opener);

}  // namespace clavory
