#pragma once
// The controls of one audio row: the channel button "A<n>", which opens the
// row's channel popup, and the toggles "M" (mute) and "S" (solo). Clicks are
// reported with the row's source paths and the toggle's new state.

#include <QStringList>
#include <QWidget>

#include "components/track/channel.h"

namespace clavory {

class Button;
class ChannelsWidget;
class ToggleButton;

class AudioButtons : public QWidget {
    Q_OBJECT

public:
    AudioButtons(int name, ChannelList channels, QStringList sources);

    void show_channels();
    void mute();
    void solo();

    const ChannelList& channels() const { return _channels; }
    const QStringList& sources() const { return _sources; }
    Button* name_button = nullptr;
    ToggleButton* mute_button = nullptr;
    ToggleButton* _play_btn = nullptr;
    ChannelsWidget* channels_widget() const { return _channels_widget; }

signals:
    void solo_clicked(const QStringList& sources, bool soloed);
    void mute_clicked(const QStringList& sources, bool muted);

private:
    int _name;
    ChannelList _channels;
    QStringList _sources;
    ChannelsWidget* _channels_widget = nullptr;
};

}  // namespace clavory
