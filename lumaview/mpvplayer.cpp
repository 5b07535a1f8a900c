/*
 * Wraps libmpv's C client API for the player widgets: it starts a player, sends it commands and
 * property requests, and turns its events into plain values. Outgoing variants become temporary
 * node trees that die with the call, and incoming nodes are copied into variants. An asynchronous
 * read ends in the reply store, which is filled when its event is handled and emptied when the
 * caller takes the answer. The handle and the store belong to the caller; no state is kept here.
 */
#include "mpvplayer_p.h"

#include "mpvqt.h"

#include <stdexcept>

namespace lumaview::detail {

mpv_handle *create_player(const PlayerOptions &options)
{
    mpv_handle *handle = mpv_create();
    if (!handle)
        throw std::runtime_error("could not create mpv context");

    // Options go in between creation and initialisation, because libmpv reads some of them only
    // while it starts up.
    mpv_set_option_string(handle, "terminal", "yes");
    // Log to the terminal, but never read keys from it nor take over its
    // signals: the application, not the player, owns the launching terminal.
    mpv_set_option_string(handle, "input-terminal", "no");
    mpv_set_option_string(handle, "quiet", "yes");
    mpv_set_option_string(handle, options.output_option, options.output_value);
    // Keeps the file open at its end instead of unloading it, so that eof-reached can be seen
    // turning true.
    mpv_set_option_string(handle, "keep-open", "yes");

    if (mpv_initialize(handle) < 0) {
        // The exception leaves the caller without a handle, so nobody else could destroy it.
        mpv_terminate_destroy(handle);
        throw std::runtime_error("could not initialize mpv context");
    }

    set_property(handle, QStringLiteral("hwdec"), QString::fromLatin1(options.hwdec));

    // The observations share id 0 because property_signal tells them apart by name. It also tests
    // the format, so a format changed here must be changed there too, or the updates are dropped.
    mpv_observe_property(handle, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, 0, "eof-reached", MPV_FORMAT_FLAG);
    return handle;
}

void command(mpv_handle *handle, const QVariant &params)
{
    const mpv::qt::VariantNode node(params);
    mpv_node result{};
    // A result exists only on success. Its memory is libmpv's, so it goes back through libmpv's
    // own function and not through free_node.
    if (mpv_command_node(handle, node.node(), &result) >= 0)
        mpv_free_node_contents(&result);
}

void command_async(mpv_handle *handle, const QVariant &params)
{
    const mpv::qt::VariantNode node(params);
    mpv_command_node_async(handle, 0, node.node());
}

void set_property(mpv_handle *handle, const QString &name, const QVariant &value)
{
    const mpv::qt::VariantNode node(value);
    mpv_set_property(handle, name.toUtf8().constData(), MPV_FORMAT_NODE, node.node());
}

void set_property_async(mpv_handle *handle, const QString &name, const QVariant &value)
{
    const mpv::qt::VariantNode node(value);
    // libmpv copies the value during this call, so the tree may be freed on return while the
    // request is still queued.
    mpv_set_property_async(handle, 0, name.toUtf8().constData(), MPV_FORMAT_NODE, node.node());
}

QVariant property(mpv_handle *handle, const QString &name)
{
    mpv_node node{};
    const int status = mpv_get_property(handle, name.toUtf8().constData(), MPV_FORMAT_NODE, &node);
    // A failed read leaves nothing in the node to free, so returning early leaks nothing.
    if (status < 0)
        return QVariant::fromValue(mpv::qt::ErrorReturn(status));
    QVariant value = mpv::qt::variant_from_node(&node);
    mpv_free_node_contents(&node);
    return value;
}

int get_property_async(mpv_handle *handle, const QString &name, quint64 request_id)
{
    // The id comes back as the event's reply_userdata, under which record_reply files the answer.
    return mpv_get_property_async(handle, request_id, name.toUtf8().constData(), MPV_FORMAT_NODE);
}

QVariantMap take_property_reply(ReplyStore &replies, quint64 request_id)
{
    return replies.take(request_id);
}

namespace {

// Files an answer for failed reads too: the value then stays invalid and "error" holds the
// negative code. A second answer under the same id replaces one not yet taken.
void record_reply(const mpv_event &event, ReplyStore &replies)
{
    QVariant value;
    if (event.error >= 0) {
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        if (prop && prop->format == MPV_FORMAT_NODE && prop->data)
            value = mpv::qt::variant_from_node(static_cast<const mpv_node *>(prop->data));
    }
    replies.insert(event.reply_userdata, QVariantMap{
                                             {QStringLiteral("error"), int(event.error)},
                                             {QStringLiteral("value"), value},
                                         });
}

PlayerSignal property_signal(const mpv_event &event)
{
    PlayerSignal signal;
    const auto *prop = static_cast<const mpv_event_property *>(event.data);
    // A property that has no value at the moment, such as the duration with no file loaded,
    // arrives without data. The signal then keeps kind None and the pump emits nothing.
    if (!prop || !prop->name || !prop->data)
        return signal;

    const QByteArrayView name(prop->name);
    if (name == "time-pos" && prop->format == MPV_FORMAT_DOUBLE) {
        signal.kind = PlayerSignal::Kind::PositionChanged;
        signal.number = *static_cast<const double *>(prop->data);
    } else if (name == "duration" && prop->format == MPV_FORMAT_DOUBLE) {
        signal.kind = PlayerSignal::Kind::DurationChanged;
        signal.number = *static_cast<const double *>(prop->data);
    } else if (name == "eof-reached" && prop->format == MPV_FORMAT_FLAG) {
        signal.kind = PlayerSignal::Kind::EofChanged;
        signal.flag = *static_cast<const int *>(prop->data) != 0;
    }
    return signal;
}

} // namespace

PlayerSignal handle_event(const mpv_event &event, ReplyStore &replies)
{
    PlayerSignal signal;
    switch (event.event_id) {
    case MPV_EVENT_GET_PROPERTY_REPLY:
        record_reply(event, replies);
        break;
    case MPV_EVENT_END_FILE:
        // Only an end caused by an error yields a signal; a file that played out or was stopped
        // leaves kind None.
        if (const auto *end = static_cast<const mpv_event_end_file *>(event.data);
            end && end->reason == MPV_END_FILE_REASON_ERROR) {
            signal.kind = PlayerSignal::Kind::PlaybackError;
            signal.entry_id = end->playlist_entry_id;
            signal.error = end->error;
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        signal.kind = PlayerSignal::Kind::FileLoaded;
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        signal.kind = PlayerSignal::Kind::VideoReconfigured;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        signal.kind = PlayerSignal::Kind::PlaybackRestart;
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        signal = property_signal(event);
        break;
    default:
        break;
    }
    return signal;
}

} // namespace lumaview::detail
