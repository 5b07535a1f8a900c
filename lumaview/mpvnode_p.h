#pragma once

// Building and freeing of the node trees behind mpv::qt::VariantNode.
// Internal to the library (and its tests); needs libmpv's headers.

#include "lumaview_global.h"

#include <mpv/client.h>

#include <QVariant>

namespace lumaview::detail {

// Fills `node` (whose old contents are not looked at) from `value`, by the
// rules listed at mpv::qt::VariantNode. Everything is allocated with new.
LUMAVIEW_EXPORT void build_node(const QVariant &value, mpv_node &node);

// Frees what build_node allocated and leaves the node as MPV_FORMAT_NONE, so
// freeing it again does nothing. Never use it on nodes that libmpv returned.
LUMAVIEW_EXPORT void free_node(mpv_node &node);

} // namespace lumaview::detail
