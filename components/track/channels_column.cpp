/*
 * Stacks a ChannelWidget for each channel of the list in a vertical layout; alignment to the top
 * leaves the spare height of a short column below its rows.
 */
#include "components/track/channels_column.h"

#include <QVBoxLayout>

#include "components/track/channel_widget.h"

namespace clavory {

ChannelsColumn::ChannelsColumn(ChannelList items) : QWidget(nullptr), _items(std::move(items)) { _setup_ui(); }

void ChannelsColumn::_setup_ui()
{
    setMaximumHeight(758);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(10);
    for (const auto& item : _items) layout->addWidget(new ChannelWidget(item));
}

}  // namespace clavory
