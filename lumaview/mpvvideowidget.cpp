/*
 * Plays video in an OpenGL widget by joining one libmpv player to Qt's event loop and painting.
 * The constructor starts the player, initializeGL attaches a renderer to the widget's GL context,
 * and paintGL draws into the widget's framebuffer. libmpv's callbacks only invoke slots: a wakeup
 * leads to the event pump, a render update to a repaint. On teardown the renderer must be freed
 * before the player is destroyed. The request methods hand the handle or the reply store to the
 * shared functions.
 */
#include "mpvvideowidget.h"

#include "mpvplayer_p.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>

#include <stdexcept>

namespace {

// With "vo" set to "libmpv" the player draws through the render context made in initializeGL
// instead of opening a window of its own.
constexpr lumaview::detail::PlayerOptions video_options{"vo", "libmpv", "auto-safe"};

void on_mpv_wakeup(void *ctx)
{
    // libmpv may call this from any thread and forbids calls into its API from here, so the pump
    // is queued for the widget's thread. The slot is found by name at run time, so renaming it
    // must be matched here.
    QMetaObject::invokeMethod(static_cast<QObject *>(ctx), "on_mpv_events", Qt::QueuedConnection);
}

void on_mpv_render_update(void *ctx)
{
    // Queued when libmpv calls from another thread, direct when the call already comes from the
    // widget's own thread.
    QMetaObject::invokeMethod(static_cast<QObject *>(ctx), "maybeUpdate", Qt::AutoConnection);
}

void *get_proc_address(void * /*ctx*/, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    if (!gl)
        return nullptr;
    return reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name)));
}

} // namespace

MpvVideoWidget::MpvVideoWidget(QWidget *parent, Qt::WindowFlags f) : QOpenGLWidget(parent, f)
{
    m_mpv = lumaview::detail::create_player(video_options);
    // The cast to QObject matters: the callback turns the void pointer back into a QObject
    // pointer, so exactly that type must go in.
    mpv_set_wakeup_callback(m_mpv, on_mpv_wakeup, static_cast<QObject *>(this));
}

MpvVideoWidget::~MpvVideoWidget()
{
    // Detached first, so that libmpv requests no more event pumps for a widget that is going away.
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // The base class destroys the GL context after this destructor; the
    // guard must not call into a half-destroyed widget then.
    disconnect(m_context_guard);
    release_render_context();
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

QSize MpvVideoWidget::sizeHint() const
{
    return {480, 270};
}

void MpvVideoWidget::initializeGL()
{
    // Called again for every new GL context (the widget moved to another
    // window); the guard below has freed the old renderer in the old context
    // by then, so libmpv's one render context per player is free again.
    mpv_opengl_init_params gl_init{get_proc_address, nullptr};
    char api_type[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_API_TYPE, api_type},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl_init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        // Null tells paintGL and release_render_context that there is no renderer to use.
        m_render = nullptr;
        throw std::runtime_error("failed to initialize mpv GL context");
    }
    mpv_render_context_set_update_callback(m_render, on_mpv_render_update,
                                           static_cast<QObject *>(this));

    // Drops the connection to the previous context, so that one guard remains, tied to the present
    // one.
    disconnect(m_context_guard);
    m_context_guard = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                              [this] { release_render_context(); });
}

void MpvVideoWidget::paintGL()
{
    if (!m_render)
        return;

    const double ratio = devicePixelRatio();
    // Qt measures widgets in device-independent pixels but the framebuffer in physical ones: 480 x
    // 270 at a ratio of 1.5 gives 720 x 405. The closing 0 leaves the internal format unspecified.
    mpv_opengl_fbo fbo{
        static_cast<int>(defaultFramebufferObject()),
        static_cast<int>(width() * ratio),
        static_cast<int>(height() * ratio),
        0,
    };
    // OpenGL's default framebuffer counts rows from the bottom, so the picture would be upside
    // down without the flip.
    int flip_y = 1;
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip_y},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

void MpvVideoWidget::maybeUpdate()
{
    // A minimised window gets no paint events, yet libmpv waits for its frame
    // to be drawn: draw and swap at once.
    if (window()->isMinimized() && m_render && context()) {
        // Qt makes the context current only around its own paintGL calls, so this direct call has
        // to do it.
        makeCurrent();
        paintGL();
        context()->swapBuffers(context()->surface());
        doneCurrent();
    } else {
        update();
    }
}

void MpvVideoWidget::on_mpv_events()
{
    lumaview::detail::run_event_pump(this, m_mpv, m_replies);
}

void MpvVideoWidget::release_render_context()
{
    if (!m_render)
        return;
    // The renderer's GL objects can only be freed with their context current. The update callback
    // goes before the renderer does, and the null pointer afterwards makes a repeated call return
    // at once.
    makeCurrent();
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    doneCurrent();
}

void MpvVideoWidget::command(const QVariant &params)
{
    lumaview::detail::command(m_mpv, params);
}

void MpvVideoWidget::command_async(const QVariant &params)
{
    lumaview::detail::command_async(m_mpv, params);
}

void MpvVideoWidget::set_property(const QString &name, const QVariant &value)
{
    lumaview::detail::set_property(m_mpv, name, value);
}

void MpvVideoWidget::set_property_async(const QString &name, const QVariant &value)
{
    lumaview::detail::set_property_async(m_mpv, name, value);
}

// Hides QObject::property: this reads a property of the player, not of the Qt object.
QVariant MpvVideoWidget::property(const QString &name) const
{
    return lumaview::detail::property(m_mpv, name);
}

int MpvVideoWidget::get_property_async(const QString &name, quint64 request_id)
{
    return lumaview::detail::get_property_async(m_mpv, name, request_id);
}

QVariantMap MpvVideoWidget::take_property_reply(quint64 request_id)
{
    return lumaview::detail::take_property_reply(m_replies, request_id);
}
