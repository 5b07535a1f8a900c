/*
 * Lays out a row of three buttons and turns their clicks into a popup or a signal. The mute and
 * solo toggles hold their own state; the handlers read it and send it on with the source paths,
 * and neither toggle changes the other here. The channel popup is made once, in the constructor,
 * and shown again on later requests.
 */
#include "components/track/audio_buttons.h"

#include <cstdio>

#include <QHBoxLayout>

#include "components/button.h"
#include "components/toggle_button.h"
#include "components/track/channels_widget.h"

namespace clavory {

namespace {
void trace(const char* line)
{
    std::puts(line);
    // Flushed so that the line appears at once even when stdout is a pipe.
    std::fflush(stdout);
}
}  // namespace

AudioButtons::AudioButtons(int name, ChannelList channels, QStringList sources)
    : QWidget(nullptr), _name(name), _channels(std::move(channels)), _sources(std::move(sources))
{
    setMinimumHeight(30);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);

    name_button = new Button(QStringLiteral("A%1").arg(_name), QStringLiteral("track"));
    connect(name_button, &Button::clicked, this, &AudioButtons::show_channels);
    layout->addWidget(name_button, 1);
    mute_button = new ToggleButton(QStringLiteral("M"), QStringLiteral("track"));
    connect(mute_button, &ToggleButton::clicked, this, &AudioButtons::mute);
    layout->addWidget(mute_button, 0);
    _play_btn = new ToggleButton(QStringLiteral("S"), QStringLiteral("track"));
    connect(_play_btn, &ToggleButton::clicked, this, &AudioButtons::solo);
    layout->addWidget(_play_btn, 0);
    setFixedWidth(120);

    // The popup belongs to this control (window() is the control itself here)
    // and goes with it.
    _channels_widget = new ChannelsWidget(_channels, name_button, window());
}

void AudioButtons::show_channels()
{
    if (_channels.isEmpty()) {
        trace("no channel");
        return;
    }
    if (_channels_widget->isVisible()) return;
    _channels_widget->show();
}

void AudioButtons::mute()
{
    trace("mute");
    // Qt flips a checkable button before it emits clicked, so this is the state after the click.
    emit mute_clicked(_sources, mute_button->isChecked());
}

void AudioButtons::solo()
{
    trace("solo");
    emit solo_clicked(_sources, _play_btn->isChecked());
}

}  // namespace clavory
