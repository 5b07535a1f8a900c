#pragma once
// The player panel's one road to its libmpv widget: the asynchronous calls and
// the playback signals of the Lumaview widgets, behind one interface, so that
// the panel drives the video and the audio-only widget alike and a test can
// stand in for libmpv.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace clavory {

class MpvPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The widget that shows the playback (the panel's first page).
    virtual QWidget* widget() const = 0;
    virtual void command_async(const QVariant& params) = 0;
    virtual void set_property_async(const QString& name, const QVariant& value) = 0;
    // Negative: not queued, no reply will come.
    virtual int get_property_async(const QString& name, quint64 request_id) = 0;
    // {"error": int, "value": ...}, or empty while no reply has arrived.
    virtual QVariantMap take_property_reply(quint64 request_id) = 0;

signals:
    void eofChanged(bool reached);
    void playbackError(qint64 playlist_entry_id, int error);
    void fileLoaded();
    void positionChanged(double position);
    void playbackRestart();
    void videoReconfigured();
};

// Whether the windows of this Qt platform can show an OpenGL widget. The
// offscreen and minimal platforms cannot: their backing store fails on the
// first flush of a window that holds one.
bool platform_shows_opengl_widgets();

// The Lumaview widget as a child of `panel`: MpvVideoWidget with video, else
// MpvWidget. The video widget joins the panel at the port's first call; until
// then the port's widget is an empty page and the window holds no OpenGL
// widget. Where the platform shows no OpenGL widget the video panel gets
// the MpvWidget too: it plays and reports as ever, without a picture.
// Throws what the widget throws when libmpv cannot start.
MpvPort* create_lumaview_port(QWidget* panel, bool enable_video);

}  // namespace clavory
