/*
 * Plays audio without any rendering: the constructor starts a player with video off, a libmpv
 * wakeup queues the event pump on the widget's thread, and the pump emits the signals. The request
 * methods hand the widget's own handle or reply store to the shared functions.
 */
#include "mpvwidget.h"

#include "mpvplayer_p.h"

namespace {

// With "video" set to "no" no video track is selected, so the widget needs no render context.
constexpr lumaview::detail::PlayerOptions audio_options{"video", "no", "auto"};

void on_mpv_wakeup(void *ctx)
{
    // Queued, because libmpv may call from any thread and its API must not be used inside this
    // callback.
    QMetaObject::invokeMethod(static_cast<QObject *>(ctx), "on_mpv_events", Qt::QueuedConnection);
}

} // namespace

MpvWidget::MpvWidget(QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    m_mpv = lumaview::detail::create_player(audio_options);
    mpv_set_wakeup_callback(m_mpv, on_mpv_wakeup, static_cast<QObject *>(this));
}

MpvWidget::~MpvWidget()
{
    // Stops wakeups before the player and the widget go away.
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

void MpvWidget::on_mpv_events()
{
    lumaview::detail::run_event_pump(this, m_mpv, m_replies);
}

void MpvWidget::command(const QVariant &params)
{
    lumaview::detail::command(m_mpv, params);
}

void MpvWidget::command_async(const QVariant &params)
{
    lumaview::detail::command_async(m_mpv, params);
}

void MpvWidget::set_property(const QString &name, const QVariant &value)
{
    lumaview::detail::set_property(m_mpv, name, value);
}

void MpvWidget::set_property_async(const QString &name, const QVariant &value)
{
    lumaview::detail::set_property_async(m_mpv, name, value);
}

QVariant MpvWidget::property(const QString &name) const
{
    return lumaview::detail::property(m_mpv, name);
}

int MpvWidget::get_property_async(const QString &name, quint64 request_id)
{
    return lumaview::detail::get_property_async(m_mpv, name, request_id);
}

QVariantMap MpvWidget::take_property_reply(quint64 request_id)
{
    return lumaview::detail::take_property_reply(m_replies, request_id);
}
