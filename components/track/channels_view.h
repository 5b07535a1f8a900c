#pragma once
// The content of an audio row's channel popup: the mixer rows in columns of at
// most 25, side by side with lines between them, on a dark translucent bubble
// whose pointer touches the middle of the right edge of the target (the button
// that opened the popup).

#include <QPointer>
#include <QWidget>

#include "components/track/channel.h"

namespace clavory {

class ChannelsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int _max_row_count = 25;

    ChannelsView(ChannelList items, QWidget* parent, QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _setup_ui();

    ChannelList _items;
    QPointer<QWidget> _target;
};

}  // namespace clavory
