/*
 * Builds one mixer row for a channel: its number, then either a muted notice or a volume slider
 * with the name. Slider changes go straight into the channel, which stores and announces them;
 * nothing here listens to the channel, so a volume set elsewhere does not move the slider.
 */
#include "components/track/channel_widget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "components/slider.h"

namespace clavory {

ChannelWidget::ChannelWidget(std::shared_ptr<Channel> item) : QWidget(nullptr), _item(std::move(item)) { _setup_ui(); }

void ChannelWidget::_setup_ui()
{
    setStyleSheet(QStringLiteral("\n        QLabel {\n            color: rgba(204, 204, 204, 1);\n"
                                 "            font-size: 14px;\n            font-weight: 500;\n"
                                 "            line-height: 18px;\n        }\n        "));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(10);

    auto* number = new QLabel(QStringLiteral("CH%1").arg(_item->number()));
    number->setMinimumWidth(38);
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);

    if (_item->muted()) {
        auto* muted = new QLabel(QStringLiteral("AudioTC(muted)"));
        muted->setAlignment(Qt::AlignLeft);
        layout->addWidget(muted, 1);
        // A muted row ends here, without a slider or a name.
        return;
    }
    _slider = new Slider();
    _slider->setOrientation(Qt::Horizontal);
    // The range comes before the value: under the default maximum of 99 a volume of 100 would be
    // cut to 99.
    _slider->setRange(0, 100);
    _slider->setValue(_item->volume());
    // Connected after setValue, so that filling in the stored volume is not announced as a change.
    connect(_slider, &Slider::valueChanged, this, &ChannelWidget::on_slider_changed);
    layout->addWidget(_slider, 1);

    // The name comes from the file: shown as plain text.
    auto* name = new QLabel(_item->name());
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setMaximumWidth(38);
    layout->addWidget(name);
}

void ChannelWidget::on_slider_changed() { _item->volume(_slider->value()); }

}  // namespace clavory
