// How the players turn libmpv events into signals and reply records, fed
// with events built by hand (libmpv cannot be made to send every variant).

#include "mpvplayer_p.h"
#include "mpvvideowidget.h"
#include "mpvwidget.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QMetaMethod>
#include <QStringList>

namespace {

using lumaview::detail::handle_event;
using lumaview::detail::PlayerSignal;
using lumaview::detail::ReplyStore;
using Kind = PlayerSignal::Kind;

// Feeds hand-built libmpv events to handle_event and checks the two places a result can appear:
// the returned PlayerSignal and the ReplyStore passed in by reference. Small builders fill an
// mpv_event around payloads on the caller's stack, so a payload has to outlive the handle_event
// call that reads it. Property changes, file ends and plain events are judged by the signal kind,
// while property replies are judged by the records left in the store. The last test reads the
// widgets' meta-objects instead and pins the signals and slots they declare, including their
// order.
mpv_event event_of(mpv_event_id id, void *data = nullptr)
{
    mpv_event e{};
    e.event_id = id;
    e.data = data;
    return e;
}

// Sends one property change through handle_event with a store of its own, so each call also proves
// that a change notification leaves no reply record. The event points at the local prop, which is
// fine because the signal is returned by value and read only after the event is done with.
PlayerSignal property_change(const char *name, mpv_format format, void *data)
{
    mpv_event_property prop{name, format, data};
    mpv_event e = event_of(MPV_EVENT_PROPERTY_CHANGE, &prop);
    ReplyStore replies;
    const PlayerSignal s = handle_event(e, replies);
    EXPECT_TRUE(replies.isEmpty());
    return s;
}

TEST(lumaview_event_pump, observed_properties_become_signals)
{
    double position = 12.48;
    double duration = 0.96;
    // A flag of 2 rather than 1 checks that the signal's flag is true for a nonzero value other
    // than 1.
    int flag = 2;
    int no_flag = 0;

    PlayerSignal s = property_change("time-pos", MPV_FORMAT_DOUBLE, &position);
    EXPECT_EQ(s.kind, Kind::PositionChanged);
    EXPECT_EQ(s.number, 12.48);

    s = property_change("duration", MPV_FORMAT_DOUBLE, &duration);
    EXPECT_EQ(s.kind, Kind::DurationChanged);
    EXPECT_EQ(s.number, 0.96);

    s = property_change("eof-reached", MPV_FORMAT_FLAG, &flag);
    EXPECT_EQ(s.kind, Kind::EofChanged);
    EXPECT_TRUE(s.flag);
    s = property_change("eof-reached", MPV_FORMAT_FLAG, &no_flag);
    EXPECT_EQ(s.kind, Kind::EofChanged);
    EXPECT_FALSE(s.flag);
}

TEST(lumaview_event_pump, unavailable_or_foreign_properties_emit_nothing)
{
    double value = 1.0;
    // libmpv reports a property without a value (no file loaded) as format none.
    EXPECT_EQ(property_change("time-pos", MPV_FORMAT_NONE, nullptr).kind, Kind::None);
    EXPECT_EQ(property_change("duration", MPV_FORMAT_NONE, nullptr).kind, Kind::None);
    EXPECT_EQ(property_change("eof-reached", MPV_FORMAT_NONE, nullptr).kind, Kind::None);
    // The name is an observed one, but the payload is a double where a flag is expected. Name and
    // format must both match before the data pointer is read as a given type.
    EXPECT_EQ(property_change("eof-reached", MPV_FORMAT_DOUBLE, &value).kind, Kind::None);
    EXPECT_EQ(property_change("volume", MPV_FORMAT_DOUBLE, &value).kind, Kind::None);
    // Begins with an observed name, so it would slip through if names were compared by prefix
    // instead of as a whole.
    EXPECT_EQ(property_change("time-pos-x", MPV_FORMAT_DOUBLE, &value).kind, Kind::None);
    // The next real position is reported again.
    EXPECT_EQ(property_change("time-pos", MPV_FORMAT_DOUBLE, &value).kind, Kind::PositionChanged);

    // A property change whose data pointer is null has no mpv_event_property to look at; it must
    // yield Kind::None without being dereferenced.
    ReplyStore replies;
    mpv_event no_data = event_of(MPV_EVENT_PROPERTY_CHANGE);
    EXPECT_EQ(handle_event(no_data, replies).kind, Kind::None);
}

TEST(lumaview_event_pump, only_an_end_of_file_with_error_is_a_playback_error)
{
    // Each row pairs a reason for ending with whether it must surface. The reason decides, so a
    // normal end, a stop, a quit and a redirect all stay silent.
    struct Row {
        const char *name;
        mpv_end_file_reason reason;
        bool is_error;
    };
    const Row rows[]{
        {"eof", MPV_END_FILE_REASON_EOF, false},
        {"stop", MPV_END_FILE_REASON_STOP, false},
        {"quit", MPV_END_FILE_REASON_QUIT, false},
        {"error", MPV_END_FILE_REASON_ERROR, true},
        {"redirect", MPV_END_FILE_REASON_REDIRECT, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        mpv_event_end_file end{};
        end.reason = row.reason;
        end.error = row.is_error ? MPV_ERROR_LOADING_FAILED : 0;
        // The id is 1099511627779, beyond 32 bits. Cut to 32 bits anywhere on the way it would
        // arrive as 3, and the comparison with the signal's entry_id below would fail.
        end.playlist_entry_id = (int64_t(1) << 40) + 3;
        mpv_event e = event_of(MPV_EVENT_END_FILE, &end);
        ReplyStore replies;
        const PlayerSignal s = handle_event(e, replies);
        if (row.is_error) {
            EXPECT_EQ(s.kind, Kind::PlaybackError);
            EXPECT_EQ(s.entry_id, (qint64(1) << 40) + 3);
            EXPECT_EQ(s.error, MPV_ERROR_LOADING_FAILED);
        } else {
            EXPECT_EQ(s.kind, Kind::None);
        }
    }

    // An end-of-file event without its payload has no reason to inspect, so it counts as no error.
    ReplyStore replies;
    mpv_event without_data = event_of(MPV_EVENT_END_FILE);
    EXPECT_EQ(handle_event(without_data, replies).kind, Kind::None);
}

TEST(lumaview_event_pump, plain_events_map_to_their_signals)
{
    struct Row {
        mpv_event_id id;
        Kind kind;
    };
    // Three events have a signal of their own; the others are listed to show that they are
    // ignored, even shutdown and log messages. All are sent with null data, so handling them must
    // not depend on a payload.
    const Row rows[]{
        {MPV_EVENT_FILE_LOADED, Kind::FileLoaded},
        {MPV_EVENT_PLAYBACK_RESTART, Kind::PlaybackRestart},
        {MPV_EVENT_VIDEO_RECONFIG, Kind::VideoReconfigured},
        {MPV_EVENT_SHUTDOWN, Kind::None},
        {MPV_EVENT_LOG_MESSAGE, Kind::None},
        {MPV_EVENT_START_FILE, Kind::None},
        {MPV_EVENT_SEEK, Kind::None},
        {MPV_EVENT_AUDIO_RECONFIG, Kind::None},
        {MPV_EVENT_IDLE, Kind::None},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(mpv_event_name(row.id));
        ReplyStore replies;
        mpv_event e = event_of(row.id);
        EXPECT_EQ(handle_event(e, replies).kind, row.kind);
        EXPECT_TRUE(replies.isEmpty());
    }
}

// Builds the answer to an asynchronous property read. The id given with the request comes back in
// reply_userdata and is the key under which the store keeps the record.
mpv_event reply_event(quint64 id, int error, mpv_event_property *prop)
{
    mpv_event e = event_of(MPV_EVENT_GET_PROPERTY_REPLY, prop);
    e.reply_userdata = id;
    e.error = error;
    return e;
}

TEST(lumaview_event_pump, property_replies_are_stored_by_request_id)
{
    ReplyStore replies;

    // A writable array, because the string member of mpv_node is a plain char pointer and cannot
    // take a literal.
    char version[] = "mpv 0.35.1";
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = version;
    mpv_event_property answered{"mpv-version", MPV_FORMAT_NODE, &node};
    mpv_event ok = reply_event(7, 0, &answered);
    EXPECT_EQ(handle_event(ok, replies).kind, Kind::None);

    // A failed read is still an answer: it gets a record too, so the code that asked can learn the
    // error.
    mpv_event_property failed{"video-out-params", MPV_FORMAT_NONE, nullptr};
    mpv_event unavailable = reply_event(8, MPV_ERROR_PROPERTY_UNAVAILABLE, &failed);
    handle_event(unavailable, replies);

    // An answer in another form than a node carries no value.
    double d = 1.0;
    mpv_event_property as_double{"duration", MPV_FORMAT_DOUBLE, &d};
    mpv_event other_form = reply_event(9, 0, &as_double);
    handle_event(other_form, replies);

    ASSERT_EQ(replies.size(), 3);
    const QVariantMap first = replies.value(7);
    // QVariantMap keeps its keys sorted, so this comparison fixes the exact set of keys and does
    // not depend on the order of insertion.
    EXPECT_EQ(QStringList(first.keys()), (QStringList{"error", "value"}));
    EXPECT_EQ(first.value("error"), QVariant(0));
    EXPECT_EQ(first.value("value"), QVariant(QString("mpv 0.35.1")));

    const QVariantMap second = replies.value(8);
    EXPECT_EQ(second.value("error"), QVariant(MPV_ERROR_PROPERTY_UNAVAILABLE));
    // The value key is present but holds an invalid variant. A failed read thus differs from an id
    // without a record, for which the take below returns an empty map.
    EXPECT_TRUE(second.contains("value"));
    EXPECT_FALSE(second.value("value").isValid());

    EXPECT_FALSE(replies.value(9).value("value").isValid());

    // The take hands a record out once.
    EXPECT_EQ(lumaview::detail::take_property_reply(replies, 7), first);
    // The first take removed record 7, so asking again looks just like asking for an id that was
    // never stored, such as 1234.
    EXPECT_TRUE(lumaview::detail::take_property_reply(replies, 7).isEmpty());
    EXPECT_TRUE(lumaview::detail::take_property_reply(replies, 1234).isEmpty());
}

TEST(lumaview_event_pump, a_later_reply_under_the_same_id_replaces_the_earlier)
{
    ReplyStore replies;
    mpv_node first_node{};
    first_node.format = MPV_FORMAT_INT64;
    first_node.u.int64 = 1;
    mpv_event_property first{"playlist-pos", MPV_FORMAT_NODE, &first_node};
    mpv_event e1 = reply_event(42, 0, &first);
    handle_event(e1, replies);

    // Same id 42, now with an error and no value. The record must be replaced as a whole; the
    // earlier integer 1 belongs to a different answer.
    mpv_event_property second{"playlist-pos", MPV_FORMAT_NONE, nullptr};
    mpv_event e2 = reply_event(42, MPV_ERROR_PROPERTY_NOT_FOUND, &second);
    handle_event(e2, replies);

    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.value(42).value("error"), QVariant(MPV_ERROR_PROPERTY_NOT_FOUND));
}

TEST(lumaview_event_pump, replies_to_writes_and_commands_are_not_stored)
{
    ReplyStore replies;
    // Both events carry an error and id 0. Neither may leave a record, since only answers to
    // property reads are meant to be taken from the store.
    for (mpv_event_id id : {MPV_EVENT_SET_PROPERTY_REPLY, MPV_EVENT_COMMAND_REPLY}) {
        mpv_event e = event_of(id);
        e.reply_userdata = 0;
        e.error = MPV_ERROR_PROPERTY_FORMAT;
        EXPECT_EQ(handle_event(e, replies).kind, Kind::None);
    }
    EXPECT_TRUE(replies.isEmpty());
}

// Lists the methods of one type that the class itself declares. Starting at methodOffset skips
// those inherited from QObject and QWidget, and the index order is the one in the meta-object, so
// reordering declarations changes the result.
QStringList methods_of(const QMetaObject &meta, QMetaMethod::MethodType type)
{
    QStringList found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == type)
            found << QString::fromLatin1(m.methodSignature());
    }
    return found;
}

TEST(lumaview_event_pump, each_widget_declares_its_signals_in_order)
{
    EXPECT_EQ(methods_of(MpvVideoWidget::staticMetaObject, QMetaMethod::Signal),
              (QStringList{"durationChanged(double)", "positionChanged(double)", "eofChanged(bool)",
                           "fileLoaded()", "playbackRestart()", "videoReconfigured()",
                           "playbackError(qlonglong,int)"}));
    EXPECT_EQ(methods_of(MpvVideoWidget::staticMetaObject, QMetaMethod::Slot),
              (QStringList{"on_mpv_events()", "maybeUpdate()"}));

    EXPECT_EQ(methods_of(MpvWidget::staticMetaObject, QMetaMethod::Signal),
              (QStringList{"durationChanged(double)", "positionChanged(double)", "eofChanged(bool)",
                           "fileLoaded()", "playbackRestart()", "playbackError(qlonglong,int)"}));
    EXPECT_EQ(methods_of(MpvWidget::staticMetaObject, QMetaMethod::Slot),
              (QStringList{"on_mpv_events()"}));

    // Signal indexes agree up to playbackRestart only.
    EXPECT_EQ(MpvVideoWidget::staticMetaObject.indexOfSignal("playbackError(qlonglong,int)") -
                  MpvVideoWidget::staticMetaObject.methodOffset(),
              6);
    // One less than in MpvVideoWidget, because MpvWidget has no videoReconfigured signal in front
    // of playbackError. Code that addresses signals by index cannot treat the two classes alike.
    EXPECT_EQ(MpvWidget::staticMetaObject.indexOfSignal("playbackError(qlonglong,int)") -
                  MpvWidget::staticMetaObject.methodOffset(),
              5);
}

} // namespace
