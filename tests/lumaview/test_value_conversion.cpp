// Variant <-> mpv_node conversion, checked on the node trees themselves.

#include "mpvnode_p.h"
#include "mpvqt.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QDate>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>
#include <string>
#include <vector>

namespace {

using mpv::qt::VariantNode;
using mpv::qt::variant_from_node;

// Checks the conversion between QVariant and mpv_node in both directions by looking into the node
// trees. VariantNode builds a tree from a variant and owns it until it is destroyed, whereas
// variant_from_node reads a tree and returns an independent variant. For the reading direction the
// tests assemble nodes from local storage, and such trees must not be passed to free_node. The
// remaining tests use build_node and free_node directly to check ownership, and carry an
// ErrorReturn through a variant.
std::string key_at(const mpv_node &map, int n)
{
    return map.u.list->keys[n];
}

// Returns a reference into the tree, valid only while its owner lives. Neither the format nor the
// index is checked, which is why the tests assert format and num before they call it.
const mpv_node &value_at(const mpv_node &list, int n)
{
    return list.u.list->values[n];
}

TEST(lumaview_value_conversion, scalars_become_the_matching_node_formats)
{
    struct Row {
        const char *name;
        QVariant value;
        mpv_format format;
    };
    // The known integer types all widen to INT64. The types in the lower half are not converted to
    // a near relative: a float does not become a double, and a short or long does not become an
    // INT64.
    const std::vector<Row> rows{
        {"string", QString("clip.mov"), MPV_FORMAT_STRING},
        {"true", true, MPV_FORMAT_FLAG},
        {"false", false, MPV_FORMAT_FLAG},
        {"int", int(-5), MPV_FORMAT_INT64},
        {"qlonglong", qlonglong(1) << 40, MPV_FORMAT_INT64},
        {"uint", uint(4000000000u), MPV_FORMAT_INT64},
        {"qulonglong", qulonglong(7), MPV_FORMAT_INT64},
        {"double", 2.5, MPV_FORMAT_DOUBLE},
        // Types the conversion does not know travel as none nodes.
        {"invalid", QVariant(), MPV_FORMAT_NONE},
        {"float", 1.5f, MPV_FORMAT_NONE},
        {"short", QVariant::fromValue<short>(3), MPV_FORMAT_NONE},
        {"long", QVariant::fromValue<long>(3), MPV_FORMAT_NONE},
        {"char", QVariant::fromValue('x'), MPV_FORMAT_NONE},
        {"date", QDate(2024, 5, 17), MPV_FORMAT_NONE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const VariantNode built(row.value);
        EXPECT_EQ(built.node()->format, row.format);
    }

    EXPECT_EQ(VariantNode(true).node()->u.flag, 1);
    EXPECT_EQ(VariantNode(false).node()->u.flag, 0);
    EXPECT_EQ(VariantNode(int(-5)).node()->u.int64, -5);
    EXPECT_EQ(VariantNode(qlonglong(1) << 40).node()->u.int64, qlonglong(1) << 40);
    // 4000000000 lies above the signed 32-bit maximum of 2147483647. Passing through an int on the
    // way would turn it into -294967296.
    EXPECT_EQ(VariantNode(uint(4000000000u)).node()->u.int64, 4000000000LL);
    EXPECT_EQ(VariantNode(2.5).node()->u.double_, 2.5);
}

TEST(lumaview_value_conversion, strings_are_utf8_copies)
{
    const QString text = QStringLiteral("Szene 12 \u00e9t\u00e9 \u6e2c\u8a66");
    const VariantNode built(text);
    const QByteArray utf8 = text.toUtf8();
    ASSERT_EQ(built.node()->format, MPV_FORMAT_STRING);
    // Equal lengths show that the copy is terminated in the right place. The text has 15 UTF-16
    // units but 21 UTF-8 bytes, so sizing the buffer by the QString length would cut it short.
    EXPECT_EQ(std::strlen(built.node()->u.string), static_cast<std::size_t>(utf8.size()));
    EXPECT_STREQ(built.node()->u.string, utf8.constData());
    EXPECT_NE(static_cast<const void *>(built.node()->u.string),
              static_cast<const void *>(utf8.constData()));
}

TEST(lumaview_value_conversion, string_list_command_becomes_array_of_strings)
{
    const VariantNode built(QStringList{"loadfile", "/media/A001_C002.mov"});
    // Only a reference into the holder's tree, so built has to stay in scope for as long as root
    // is used.
    const mpv_node &root = *built.node();
    ASSERT_EQ(root.format, MPV_FORMAT_NODE_ARRAY);
    ASSERT_EQ(root.u.list->num, 2);
    // Arrays and maps share mpv_node_list; an array leaves keys null, so only maps may be read
    // with key_at.
    EXPECT_EQ(root.u.list->keys, nullptr);
    ASSERT_EQ(value_at(root, 0).format, MPV_FORMAT_STRING);
    EXPECT_STREQ(value_at(root, 0).u.string, "loadfile");
    ASSERT_EQ(value_at(root, 1).format, MPV_FORMAT_STRING);
    EXPECT_STREQ(value_at(root, 1).u.string, "/media/A001_C002.mov");
}

TEST(lumaview_value_conversion, nesting_of_lists_and_maps_is_kept)
{
    // A command list whose argument is a map holding a list.
    const QVariantList command{
        QString("loadfile"),
        QVariantMap{{"start", 12.5}, {"tracks", QVariantList{1, QString("a"), QVariant()}}},
    };
    const VariantNode built(command);
    const mpv_node &root = *built.node();
    ASSERT_EQ(root.format, MPV_FORMAT_NODE_ARRAY);
    ASSERT_EQ(root.u.list->num, 2);

    const mpv_node &options = value_at(root, 1);
    ASSERT_EQ(options.format, MPV_FORMAT_NODE_MAP);
    ASSERT_EQ(options.u.list->num, 2);
    EXPECT_EQ(key_at(options, 0), "start");
    EXPECT_EQ(value_at(options, 0).format, MPV_FORMAT_DOUBLE);
    EXPECT_EQ(key_at(options, 1), "tracks");

    const mpv_node &tracks = value_at(options, 1);
    ASSERT_EQ(tracks.format, MPV_FORMAT_NODE_ARRAY);
    ASSERT_EQ(tracks.u.list->num, 3);
    EXPECT_EQ(value_at(tracks, 0).format, MPV_FORMAT_INT64);
    EXPECT_EQ(value_at(tracks, 1).format, MPV_FORMAT_STRING);
    EXPECT_EQ(value_at(tracks, 2).format, MPV_FORMAT_NONE);

    // And back: the same tree, integers as qlonglong.
    const QVariant back = variant_from_node(&root);
    // Differs from the command only in the first track: the int 1 was stored as INT64, and the
    // node no longer tells which integer type it came from. The invalid variant survives as a none
    // node, so the list keeps its three entries.
    const QVariantList expected{
        QString("loadfile"),
        QVariantMap{{"start", 12.5}, {"tracks", QVariantList{qlonglong(1), QString("a"), QVariant()}}},
    };
    EXPECT_EQ(back, QVariant(expected));
}

TEST(lumaview_value_conversion, empty_containers_have_no_entries)
{
    // An empty container still has a list structure with num 0, so reading num through u.list is
    // valid, and its format keeps an empty list apart from an empty map on the way back.
    const VariantNode list(QVariantList{});
    ASSERT_EQ(list.node()->format, MPV_FORMAT_NODE_ARRAY);
    EXPECT_EQ(list.node()->u.list->num, 0);

    const VariantNode map(QVariantMap{});
    ASSERT_EQ(map.node()->format, MPV_FORMAT_NODE_MAP);
    EXPECT_EQ(map.node()->u.list->num, 0);

    EXPECT_EQ(variant_from_node(list.node()), QVariant(QVariantList{}));
    EXPECT_EQ(variant_from_node(map.node()), QVariant(QVariantMap{}));
}

TEST(lumaview_value_conversion, map_keys_go_to_mpv_in_ascending_order)
{
    // Inserted out of order on purpose. QVariantMap sorts by key, so the nodes come out as aid,
    // mute, video-rotate whatever the insertion order.
    QVariantMap map;
    map.insert("video-rotate", 90);
    map.insert("aid", 2);
    map.insert("mute", false);
    const VariantNode built(map);
    const mpv_node &root = *built.node();
    ASSERT_EQ(root.format, MPV_FORMAT_NODE_MAP);
    ASSERT_EQ(root.u.list->num, 3);
    EXPECT_EQ(key_at(root, 0), "aid");
    EXPECT_EQ(key_at(root, 1), "mute");
    EXPECT_EQ(key_at(root, 2), "video-rotate");
    EXPECT_EQ(value_at(root, 2).u.int64, 90);

    // A hash converts like a map, keys still ascending.
    const VariantNode hashed(QVariantHash{{"z", 1}, {"b", 2}, {"m", 3}});
    // QVariantHash has no defined iteration order, so ascending keys here mean that the conversion
    // puts them in order.
    ASSERT_EQ(hashed.node()->format, MPV_FORMAT_NODE_MAP);
    ASSERT_EQ(hashed.node()->u.list->num, 3);
    EXPECT_EQ(key_at(*hashed.node(), 0), "b");
    EXPECT_EQ(key_at(*hashed.node(), 2), "z");
}

// A node tree as libmpv would hand it over, built by hand.
struct NodeMap {
    // Owns the key characters. The keys vector only points into these strings, and the list in
    // turn points into keys and values, so the object must outlive every use of the node.
    std::vector<std::string> key_text;
    std::vector<char *> keys;
    std::vector<mpv_node> values;
    mpv_node_list list{};
    mpv_node node{};

    // Takes no pointers yet: growing the vectors may move the strings and values, and a short
    // string keeps its characters inside the moved object.
    void add(const char *key, mpv_node value)
    {
        key_text.emplace_back(key);
        values.push_back(value);
    }
    // Wires up the pointers once all entries are in. A later add can leave them dangling until
    // finish runs again; clearing keys first makes such a repeat correct.
    const mpv_node *finish()
    {
        keys.clear();
        for (std::string &k : key_text)
            keys.push_back(k.data());
        list.num = static_cast<int>(values.size());
        list.values = values.data();
        list.keys = keys.data();
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = &list;
        return &node;
    }
};

mpv_node int_node(int64_t v)
{
    mpv_node n{};
    n.format = MPV_FORMAT_INT64;
    n.u.int64 = v;
    return n;
}

TEST(lumaview_value_conversion, nodes_become_the_matching_variants)
{
    // The literal is split because a hex escape takes every hex digit that follows; joined up, the
    // final e would be read as part of the escape.
    char text[] = "Stra\xc3\x9f" "e";
    mpv_node string{};
    string.format = MPV_FORMAT_STRING;
    string.u.string = text;
    EXPECT_EQ(variant_from_node(&string), QVariant(QString::fromUtf8("Stra\xc3\x9f" "e")));

    mpv_node flag{};
    flag.format = MPV_FORMAT_FLAG;
    flag.u.flag = 2;
    EXPECT_EQ(variant_from_node(&flag), QVariant(true));
    flag.u.flag = 0;
    EXPECT_EQ(variant_from_node(&flag), QVariant(false));

    const mpv_node integer = int_node(-10);
    const QVariant as_int = variant_from_node(&integer);
    // The type is checked separately because comparing two variants can convert between number
    // types and would hide a plain int.
    EXPECT_EQ(as_int.typeId(), QMetaType::LongLong);
    EXPECT_EQ(as_int.toLongLong(), -10);

    mpv_node real{};
    real.format = MPV_FORMAT_DOUBLE;
    real.u.double_ = 23.976;
    const QVariant as_double = variant_from_node(&real);
    EXPECT_EQ(as_double.typeId(), QMetaType::Double);
    EXPECT_EQ(as_double.toDouble(), 23.976);

    // The string node is copied shallowly, so the array entry and the node above share one text
    // buffer.
    mpv_node values[2]{int_node(1), string};
    mpv_node_list list{2, values, nullptr};
    mpv_node array{};
    array.format = MPV_FORMAT_NODE_ARRAY;
    array.u.list = &list;
    EXPECT_EQ(variant_from_node(&array),
              QVariant(QVariantList{qlonglong(1), QString::fromUtf8("Stra\xc3\x9f" "e")}));

    // Formats without a variant form, and no node at all, give an invalid variant.
    mpv_byte_array bytes{text, 3};
    mpv_node byte_array{};
    byte_array.format = MPV_FORMAT_BYTE_ARRAY;
    byte_array.u.ba = &bytes;
    mpv_node none{};
    none.format = MPV_FORMAT_NONE;
    mpv_node osd{};
    osd.format = MPV_FORMAT_OSD_STRING;
    osd.u.string = text;
    mpv_node later{};
    // A format a later libmpv may add (kept inside the enumeration's value range).
    later.format = static_cast<mpv_format>(15);
    // The cast gives the null entry the same pointer type as the others; a bare nullptr would stop
    // the compiler from deducing the list's element type.
    for (const mpv_node *n : {&byte_array, &none, &osd, &later, static_cast<mpv_node *>(nullptr)})
        EXPECT_FALSE(variant_from_node(n).isValid());
}

TEST(lumaview_value_conversion, node_maps_keep_every_key_and_the_last_repeat)
{
    NodeMap descending;
    descending.add("w", int_node(1920));
    descending.add("h", int_node(1080));
    const QVariantMap params = variant_from_node(descending.finish()).toMap();
    EXPECT_EQ(params, (QVariantMap{{"h", qlonglong(1080)}, {"w", qlonglong(1920)}}));

    // The key rotate occurs twice, first with 90 and then with 270. Three entries become a map of
    // two, and the later value wins.
    NodeMap repeated;
    repeated.add("rotate", int_node(90));
    repeated.add("w", int_node(640));
    repeated.add("rotate", int_node(270));
    const QVariantMap last = variant_from_node(repeated.finish()).toMap();
    EXPECT_EQ(last.size(), 2);
    EXPECT_EQ(last.value("rotate"), QVariant(qlonglong(270)));
}

TEST(lumaview_value_conversion, freeing_a_built_tree_leaves_a_none_node)
{
    // Mixes strings, nested maps and lists, a string list and empty containers, so that each kind
    // of allocation occurs in the tree to be freed.
    const QVariantList deep{
        QString("vf"),
        QVariantMap{{"graph", QString("lavfi=[pan=stereo|c0=c0]")},
                    {"nested", QVariantList{QVariantMap{{"k", QStringList{"a", "b"}}}, QVariantList{}}}},
        QVariantMap{},
    };
    mpv_node node{};
    lumaview::detail::build_node(deep, node);
    ASSERT_EQ(node.format, MPV_FORMAT_NODE_ARRAY);
    EXPECT_EQ(variant_from_node(&node).toList().size(), 3);

    // Freeing also resets the format to none. That reset is what makes a repeated call harmless,
    // since a none node owns nothing.
    lumaview::detail::free_node(node);
    EXPECT_EQ(node.format, MPV_FORMAT_NONE);
    // A second free finds nothing left to free (AddressSanitizer would see a double free).
    lumaview::detail::free_node(node);
    EXPECT_EQ(node.format, MPV_FORMAT_NONE);

    // A lone string owns memory without any list around it, so the same rule is checked for a
    // scalar root.
    mpv_node text{};
    lumaview::detail::build_node(QString("x"), text);
    lumaview::detail::free_node(text);
    lumaview::detail::free_node(text);
    EXPECT_EQ(text.format, MPV_FORMAT_NONE);

    // The scoped holder frees its whole tree on destruction.
    { const VariantNode scoped(deep); }
}

TEST(lumaview_value_conversion, error_return_travels_in_a_variant)
{
    EXPECT_EQ(mpv::qt::ErrorReturn().error_code, 0);
    const QVariant v = QVariant::fromValue(mpv::qt::ErrorReturn(MPV_ERROR_PROPERTY_NOT_FOUND));
    // The registered name includes the namespace, so code that looks the type up by name must
    // spell it in full.
    EXPECT_STREQ(v.metaType().name(), "mpv::qt::ErrorReturn");
    EXPECT_EQ(v.metaType(), QMetaType::fromType<mpv::qt::ErrorReturn>());
    EXPECT_EQ(v.value<mpv::qt::ErrorReturn>().error_code, MPV_ERROR_PROPERTY_NOT_FOUND);
}

} // namespace
