#pragma once

// The audio-only player widget: one libmpv player with video switched off.

#include "lumaview_global.h"
#include "mpvqt.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

struct mpv_handle;

// Plays the audio of a file and draws nothing. Requests, signals and
// lifetime as MpvVideoWidget, without the video reconfiguration signal.
class LUMAVIEW_EXPORT MpvWidget : public QWidget {
    Q_OBJECT

public:
    // Starts the player; throws std::runtime_error "could not create mpv
    // context" or "could not initialize mpv context".
    explicit MpvWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::Widget);
    ~MpvWidget() override;

    void command(const QVariant &params);
    void command_async(const QVariant &params);
    void set_property(const QString &name, const QVariant &value);
    void set_property_async(const QString &name, const QVariant &value);
    QVariant property(const QString &name) const;
    int get_property_async(const QString &name, quint64 request_id);
    QVariantMap take_property_reply(quint64 request_id);

signals:
    void durationChanged(double value);
    void positionChanged(double value);
    void eofChanged(bool value);
    void fileLoaded();
    void playbackRestart();
    void playbackError(qint64 playlist_entry_id, int error);

private slots:
    void on_mpv_events();

private:
    mpv_handle *m_mpv = nullptr;
    QHash<quint64, QVariantMap> m_replies;
};
