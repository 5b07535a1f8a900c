#include "player/mpv_port.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "lumaview/mpvvideowidget.h"
#include "lumaview/mpvwidget.h"

namespace clavory {

namespace {

// The playback signals of a Lumaview widget, passed on as the port's own.
template <typename Widget>
void forward_playback_signals(Widget* widget, MpvPort* port)
{
    QObject::connect(widget, &Widget::eofChanged, port, &MpvPort::eofChanged);
    QObject::connect(widget, &Widget::playbackError, port, &MpvPort::playbackError);
    QObject::connect(widget, &Widget::fileLoaded, port, &MpvPort::fileLoaded);
    QObject::connect(widget, &Widget::positionChanged, port, &MpvPort::positionChanged);
    QObject::connect(widget, &Widget::playbackRestart, port, &MpvPort::playbackRestart);
    if constexpr (std::is_same_v<Widget, MpvVideoWidget>)
        QObject::connect(widget, &Widget::videoReconfigured, port, &MpvPort::videoReconfigured);
}

// The widget without a picture: the sound panels', and the video panel's where
// the platform shows no OpenGL widget.
class PlainPort : public MpvPort {
public:
    explicit PlainPort(QWidget* panel) : MpvPort(panel), _widget(new MpvWidget(panel))
    {
        forward_playback_signals(_widget, this);
    }

    QWidget* widget() const override { return _widget; }
    void command_async(const QVariant& params) override { _widget->command_async(params); }
    void set_property_async(const QString& name, const QVariant& value) override
    {
        _widget->set_property_async(name, value);
    }
    int get_property_async(const QString& name, quint64 request_id) override
    {
        return _widget->get_property_async(name, request_id);
    }
    QVariantMap take_property_reply(quint64 request_id) override { return _widget->take_property_reply(request_id); }

private:
    MpvWidget* _widget;
};

// The video widget and its libmpv player are made with the port, so a player
// that cannot start fails here as ever. The widget joins the panel only when
// the first call other than a stop reaches it, that is when the panel first
// plays: an OpenGL widget turns the composition of its whole window over to
// OpenGL, and with a software renderer every repaint of the window then costs
// tens of milliseconds (and the joining itself a hundred). Until then the panel
// shows its black page; a stop (every removal of clips stops the players) goes
// to libmpv alone, as there is nothing to show.
class VideoPort : public MpvPort {
public:
    explicit VideoPort(QWidget* panel)
        : MpvPort(panel), _page(new QWidget(panel)), _widget(new MpvVideoWidget)
    {
        auto* layout = new QVBoxLayout(_page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        forward_playback_signals(_widget.data(), this);
    }

    ~VideoPort() override
    {
        // Not yet in the panel: nobody else owns it.
        if (_widget && !_widget->parentWidget()) delete _widget.data();
    }

    QWidget* widget() const override { return _page; }
    void command_async(const QVariant& params) override
    {
        MpvVideoWidget* widget = is_stop(params) ? _widget.data() : placed();
        widget->command_async(params);
    }
    void set_property_async(const QString& name, const QVariant& value) override
    {
        placed()->set_property_async(name, value);
    }
    int get_property_async(const QString& name, quint64 request_id) override
    {
        return placed()->get_property_async(name, request_id);
    }
    QVariantMap take_property_reply(quint64 request_id) override { return _widget->take_property_reply(request_id); }

private:
    static bool is_stop(const QVariant& params)
    {
        const QVariantList command = params.toList();
        return command.size() == 1 && command.first().toString() == QLatin1String("stop");
    }

    // Shown at once where the page shows, so its OpenGL set-up has run before
    // libmpv opens the video output of the file it is about to load.
    MpvVideoWidget* placed()
    {
        if (!_widget->parentWidget()) {
            _page->layout()->addWidget(_widget);
            _widget->show();
        }
        return _widget;
    }

    QWidget* _page;
    QPointer<MpvVideoWidget> _widget;
};

}  // namespace

bool platform_shows_opengl_widgets()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

MpvPort* create_lumaview_port(QWidget* panel, bool enable_video)
{
    if (enable_video && platform_shows_opengl_widgets()) return new VideoPort(panel);
    return new PlainPort(panel);
}

}  // namespace clavory
