#pragma once
// The channel popup of an audio row: a frameless translucent popup window that
// holds the mixer view and opens beside its target, the row's channel button,
// vertically centred on it and kept above the bottom of the screen and of the
// target's window.

#include <QPointer>
#include <QWidget>

#include "components/track/channel.h"

namespace clavory {

class ChannelsView;

class ChannelsWidget : public QWidget {
    Q_OBJECT

public:
    ChannelsWidget(ChannelList items, QWidget* target, QWidget* parent);

    ChannelsView* view() const { return _view; }

    // Where the popup goes, all in global coordinates: `anchor` is the target's
    // top right corner; a screen height of 0 means no screen holds the anchor.
    static QPoint placement(QPoint anchor, int target_height, int view_height, int screen_height, int window_top,
                            int window_height, const QMargins& margins = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _setup_ui();

    ChannelList _items;
    QPointer<QWidget> _target;
    ChannelsView* _view = nullptr;
};

}  // namespace clavory
