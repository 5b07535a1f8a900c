#pragma once

#include <QtCore/qglobal.h>

// Symbols of the video widget library: exported while the library itself is
// built, imported by everyone who links it.
#if defined(LUMAVIEW_LIBRARY)
#define LUMAVIEW_EXPORT Q_DECL_EXPORT
#else
#define LUMAVIEW_EXPORT Q_DECL_IMPORT
#endif
