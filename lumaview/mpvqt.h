#pragma once

// Conversions between Qt variants and libmpv's node trees, and the value a
// failed synchronous property read hands back.

#include "lumaview_global.h"

#include <QMetaType>
#include <QVariant>

struct mpv_node;

namespace mpv::qt {

// What `property` returns when libmpv refuses a read: the negative libmpv
// error code. A caller tells it apart from a real value by the variant's
// meta-type (`value.metaType() == QMetaType::fromType<ErrorReturn>()`).
struct LUMAVIEW_EXPORT ErrorReturn {
    int error_code = 0;

    ErrorReturn() = default;
    explicit ErrorReturn(int code) : error_code(code) {}
};

// Owns a node tree built from a variant, for handing to libmpv.
//
// QString -> string, bool -> flag, int/qlonglong/uint/qulonglong -> int64,
// double -> double, anything convertible to QVariantList -> node array,
// anything convertible to QVariantMap -> node map (keys ascending); every
// other variant (invalid, float, short, dates...) becomes a none node.
// The tree lives on this library's heap and is freed by the destructor,
// never by mpv_free_node_contents.
class LUMAVIEW_EXPORT VariantNode {
public:
    explicit VariantNode(const QVariant &value);
    ~VariantNode();

    VariantNode(const VariantNode &) = delete;
    VariantNode &operator=(const VariantNode &) = delete;

    // The root node; stays valid and owned by this object.
    mpv_node *node() const { return m_root; }

private:
    mpv_node *m_root;
};

// Converts a node tree into a variant: string -> QString, flag -> bool,
// int64 -> qlonglong, double -> double, array -> QVariantList,
// map -> QVariantMap (node order, so a repeated key keeps its last value);
// every other format, and a null node, gives an invalid QVariant.
// The node stays owned by the caller.
LUMAVIEW_EXPORT QVariant variant_from_node(const mpv_node *node);

} // namespace mpv::qt

Q_DECLARE_METATYPE(mpv::qt::ErrorReturn)
