#pragma once

// What the two player widgets share: starting a libmpv player, the seven
// request methods, and the event pump that turns libmpv's events into the
// widgets' signals and reply records. Internal to the library (and its
// tests); needs libmpv's headers.

#include "lumaview_global.h"

#include <mpv/client.h>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <type_traits>

namespace lumaview::detail {

// Answers to get_property_async, by request id, until the caller takes them.
using ReplyStore = QHash<quint64, QVariantMap>;

// The options that differ between the video and the audio-only player.
struct PlayerOptions {
    const char *output_option; // "vo" or "video"
    const char *output_value;  // "libmpv" or "no"
    const char *hwdec;         // value of the "hwdec" property
};

// Creates and initialises a player with the options of `options`, sets
// "hwdec" and observes "duration", "time-pos" and "eof-reached".
// Throws std::runtime_error "could not create mpv context" or
// "could not initialize mpv context" (after destroying the handle).
LUMAVIEW_EXPORT mpv_handle *create_player(const PlayerOptions &options);

// The request methods of both widgets; see MpvVideoWidget.
LUMAVIEW_EXPORT void command(mpv_handle *handle, const QVariant &params);
LUMAVIEW_EXPORT void command_async(mpv_handle *handle, const QVariant &params);
LUMAVIEW_EXPORT void set_property(mpv_handle *handle, const QString &name, const QVariant &value);
LUMAVIEW_EXPORT void set_property_async(mpv_handle *handle, const QString &name,
                                        const QVariant &value);
LUMAVIEW_EXPORT QVariant property(mpv_handle *handle, const QString &name);
LUMAVIEW_EXPORT int get_property_async(mpv_handle *handle, const QString &name,
                                       quint64 request_id);
LUMAVIEW_EXPORT QVariantMap take_property_reply(ReplyStore &replies, quint64 request_id);

// What one libmpv event asks of a widget.
struct PlayerSignal {
    enum class Kind {
        None,
        DurationChanged,
        PositionChanged,
        EofChanged,
        FileLoaded,
        PlaybackRestart,
        VideoReconfigured,
        PlaybackError,
    };
    Kind kind = Kind::None;
    double number = 0.0;      // duration or position, seconds
    bool flag = false;        // eof-reached
    qint64 entry_id = 0;      // playlist entry that ended with an error
    int error = 0;            // its libmpv error code
};

// Acts on one event: a get-property reply is recorded in `replies`; the
// signal the event stands for, if any, is returned for the widget to emit.
LUMAVIEW_EXPORT PlayerSignal handle_event(const mpv_event &event, ReplyStore &replies);

template <class Widget>
constexpr bool has_video_signal = requires(Widget *w) { w->videoReconfigured(); };

// The event pump: drains libmpv's queue without waiting and emits the
// widget's signals in the order of the events. A slot may delete the widget
// while it is being signalled; the pump then stops at once and touches
// nothing more of it.
template <class Widget>
void run_event_pump(Widget *widget, mpv_handle *const &handle, ReplyStore &replies)
{
    const QPointer<Widget> alive(widget);
    while (handle) {
        const mpv_event *event = mpv_wait_event(handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;

        const PlayerSignal signal = handle_event(*event, replies);
        switch (signal.kind) {
        case PlayerSignal::Kind::None:
            continue;
        case PlayerSignal::Kind::DurationChanged:
            emit widget->durationChanged(signal.number);
            break;
        case PlayerSignal::Kind::PositionChanged:
            emit widget->positionChanged(signal.number);
            break;
        case PlayerSignal::Kind::EofChanged:
            emit widget->eofChanged(signal.flag);
            break;
        case PlayerSignal::Kind::FileLoaded:
            emit widget->fileLoaded();
            break;
        case PlayerSignal::Kind::PlaybackRestart:
            emit widget->playbackRestart();
            break;
        case PlayerSignal::Kind::VideoReconfigured:
            if constexpr (has_video_signal<Widget>)
                emit widget->videoReconfigured();
            break;
        case PlayerSignal::Kind::PlaybackError:
            emit widget->playbackError(signal.entry_id, signal.error);
            break;
        }
        if (!alive)
            return;
    }
}

} // namespace lumaview::detail
