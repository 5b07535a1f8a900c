#pragma once

// The video player widget: one libmpv player drawn through OpenGL.

#include "lumaview_global.h"
#include "mpvqt.h"

#include <QHash>
#include <QMetaObject>
#include <QOpenGLWidget>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct mpv_handle;
struct mpv_render_context;

// Draws libmpv's video into its own framebuffer and reports playback as Qt
// signals. Everything runs on the GUI thread; libmpv's threads only post the
// event pump and repaint requests to it.
//
// Needs an OpenGL 3.3 core context or better; the application sets that as
// the default surface format before the first widget exists.
class LUMAVIEW_EXPORT MpvVideoWidget : public QOpenGLWidget {
    Q_OBJECT

public:
    // Starts the player; throws std::runtime_error "could not create mpv
    // context" or "could not initialize mpv context".
    explicit MpvVideoWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::Widget);
    ~MpvVideoWidget() override;

    QSize sizeHint() const override;

    // A command as a list, its name first: {"seek", 5.0, "absolute"}.
    void command(const QVariant &params);
    // Queued; its outcome is never reported.
    void command_async(const QVariant &params);
    void set_property(const QString &name, const QVariant &value);
    // Queued; its outcome is never reported.
    void set_property_async(const QString &name, const QVariant &value);
    // The value, or an mpv::qt::ErrorReturn with libmpv's negative code.
    QVariant property(const QString &name) const;
    // Queues a read whose answer is kept under `request_id`; returns libmpv's
    // status (negative: not queued, no answer will come).
    int get_property_async(const QString &name, quint64 request_id);
    // Removes and returns {"error": int, "value": QVariant} for `request_id`,
    // or an empty map when no answer is waiting.
    QVariantMap take_property_reply(quint64 request_id);

signals:
    void durationChanged(double value);
    void positionChanged(double value);
    void eofChanged(bool value);
    void fileLoaded();
    void playbackRestart();
    void videoReconfigured();
    void playbackError(qint64 playlist_entry_id, int error);

protected:
    // Throws std::runtime_error "failed to initialize mpv GL context".
    void initializeGL() override;
    void paintGL() override;

private slots:
    void on_mpv_events();
    void maybeUpdate();

private:
    void release_render_context();

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    QHash<quint64, QVariantMap> m_replies;
    // Frees the render context while its GL context still exists, when Qt
    // replaces the widget's context (the widget moved to another window).
    QMetaObject::Connection m_context_guard;
};
