#include "player/mpv_port.h"

#include <QGuiApplication>
#include <QWidget>

#include "lumaview/mpvvideowidget.h"
#include "lumaview/mpvwidget.h"

namespace clavory {

namespace {

template <typename Widget>
class LumaviewPort : public MpvPort {
public:
    explicit LumaviewPort(QWidget* panel) : MpvPort(panel), _widget(new Widget(panel))
    {
        connect(_widget, &Widget::eofChanged, this, &MpvPort::eofChanged);
        connect(_widget, &Widget::playbackError, this, &MpvPort::playbackError);
        connect(_widget, &Widget::fileLoaded, this, &MpvPort::fileLoaded);
        connect(_widget, &Widget::positionChanged, this, &MpvPort::positionChanged);
        connect(_widget, &Widget::playbackRestart, this, &MpvPort::playbackRestart);
        if constexpr (std::is_same_v<Widget, MpvVideoWidget>)
            connect(_widget, &Widget::videoReconfigured, this, &MpvPort::videoReconfigured);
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
    Widget* _widget;
};

}  // namespace

bool platform_shows_opengl_widgets()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

MpvPort* create_lumaview_port(QWidget* panel, bool enable_video)
{
    if (enable_video && platform_shows_opengl_widgets()) return new LumaviewPort<MpvVideoWidget>(panel);
    return new LumaviewPort<MpvWidget>(panel);
}

}  // namespace clavory
