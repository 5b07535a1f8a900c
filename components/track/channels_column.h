#pragma once
// One column of the channel mixer: a mixer row per channel, top to bottom.

#include <QWidget>

#include "components/track/channel.h"

namespace clavory {

class ChannelsColumn : public QWidget {
    Q_OBJECT

public:
    explicit ChannelsColumn(ChannelList items);

private:
    void _setup_ui();

    ChannelList _items;
};

}  // namespace clavory
