/*
 * Converts between Qt variants and libmpv's node trees in both directions. VariantNode builds its
 * tree on construction through build_node, which calls itself for list and map entries, and
 * releases it through free_node on destruction. variant_from_node goes the other way and copies
 * everything, so its result does not depend on the node afterwards. The allocations and the frees
 * must match: each new[] made while building has its delete[] in free_node.
 */
#include "mpvqt.h"

#include "mpvnode_p.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

namespace lumaview::detail {

namespace {

char *copy_utf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto size = static_cast<std::size_t>(utf8.size());
    // The size counts UTF-8 bytes, not characters: "é" takes 2 bytes, so 3 are allocated with the
    // terminator.
    char *copy = new char[size + 1];
    std::memcpy(copy, utf8.constData(), size);
    copy[size] = '\0';
    return copy;
}

mpv_node_list *new_list(qsizetype count, bool with_keys)
{
    auto *list = new mpv_node_list{};
    list->num = static_cast<int>(count);
    // The trailing parentheses zero the array, so each entry is a none node until it is filled.
    // Null keys mark the list as an array rather than a map.
    list->values = new mpv_node[static_cast<std::size_t>(count)]();
    list->keys = with_keys ? new char *[static_cast<std::size_t>(count)]() : nullptr;
    return list;
}

} // namespace

void build_node(const QVariant &value, mpv_node &node)
{
    node = mpv_node{};
    // A variant that matches no branch below keeps this format.
    node.format = MPV_FORMAT_NONE;

    // Looks at the exact stored type, without conversion: a float does not match Double and falls
    // through to the container checks.
    switch (value.typeId()) {
    case QMetaType::QString:
        node.format = MPV_FORMAT_STRING;
        node.u.string = copy_utf8(value.toString());
        return;
    case QMetaType::Bool:
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.toLongLong();
        return;
    case QMetaType::Double:
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.toDouble();
        return;
    default:
        break;
    }

    // A QStringList also passes this test and becomes an array of string nodes, so a command may
    // be given as one.
    if (value.canConvert<QVariantList>()) {
        const QVariantList items = value.toList();
        mpv_node_list *list = new_list(items.size(), false);
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = list;
        for (qsizetype n = 0; n < items.size(); ++n)
            build_node(items.at(n), list->values[n]);
        return;
    }

    if (value.canConvert<QVariantMap>()) {
        const QVariantMap entries = value.toMap();
        mpv_node_list *list = new_list(entries.size(), true);
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = list;
        int n = 0;
        // QVariantMap iterates by ascending key; n keeps keys[n] and values[n] paired.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it, ++n) {
            list->keys[n] = copy_utf8(it.key());
            build_node(it.value(), list->values[n]);
        }
        return;
    }
}

void free_node(mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        delete[] node.u.string;
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        // Keys and child nodes go first, since they are reached through the arrays deleted after
        // them. For a node array keys is null, and delete[] on null does nothing.
        if (mpv_node_list *list = node.u.list) {
            for (int n = 0; n < list->num; ++n) {
                if (list->keys)
                    delete[] list->keys[n];
                free_node(list->values[n]);
            }
            delete[] list->keys;
            delete[] list->values;
            delete list;
        }
        break;
    default:
        break;
    }
    node = mpv_node{};
    node.format = MPV_FORMAT_NONE;
}

} // namespace lumaview::detail

namespace mpv::qt {

VariantNode::VariantNode(const QVariant &value) : m_root(new mpv_node{})
{
    lumaview::detail::build_node(value, *m_root);
}

VariantNode::~VariantNode()
{
    lumaview::detail::free_node(*m_root);
    delete m_root;
}

QVariant variant_from_node(const mpv_node *node)
{
    if (!node)
        return {};

    switch (node->format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG:
        return bool(node->u.flag != 0);
    case MPV_FORMAT_INT64:
        // libmpv has a single integer format here, so an int sent through build_node comes back as
        // a qlonglong.
        return qlonglong(node->u.int64);
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList items;
        // A missing list gives an empty QVariantList, not an invalid variant; the map branch does
        // likewise.
        if (const mpv_node_list *list = node->u.list) {
            items.reserve(list->num);
            for (int n = 0; n < list->num; ++n)
                items.append(variant_from_node(&list->values[n]));
        }
        return items;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap entries;
        if (const mpv_node_list *list = node->u.list) {
            for (int n = 0; n < list->num; ++n)
                entries.insert(QString::fromUtf8(list->keys ? list->keys[n] : nullptr),
                               variant_from_node(&list->values[n]));
        }
        return entries;
    }
    default:
        return {};
    }
}

} // namespace mpv::qt
