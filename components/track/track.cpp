#include "components/track/track.h"

#include <stdexcept>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace clavory {

Track::Track(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent)
    : QFrame(parent), _name(std::move(name)), _icon(std::move(icon)), _duration(duration), _offset(offset)
{
    _image = new QLabel();
    _image->setFixedWidth(35);
    _image->setFixedHeight(25);
    _image->setContentsMargins(0, 1, 0, 0);
    _image->setScaledContents(true);
    _image->setAlignment(Qt::AlignCenter);
    _image->hide();
    setMinimumHeight(30);
    // The row divides its width by time: the block's own hint never counts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

Track::~Track()
{
    // Labels that never joined the block have no parent to take them along.
    if (_image && !_image->parent()) delete _image;
    if (_text && !_text->parent()) delete _text;
}

void Track::set_offset(qint64 offset)
{
    if (offset < 0) throw std::out_of_range("偏移不能为负");
    _offset = offset;
}

void Track::set_number(int number)
{
    if (number < 1) throw std::out_of_range("number start from 1");
    _number = number;
}

void Track::setup_layout(const QPixmap& picture, Qt::Alignment name_alignment, bool align_name)
{
    setMinimumWidth(8);
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _image->setPixmap(picture);
    // The name comes from the file: plain text, and it never widens the block.
    _text = new QLabel(_name);
    _text->setTextFormat(Qt::PlainText);
    _text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _text->setMinimumWidth(0);
    if (align_name) _text->setAlignment(name_alignment);
    _text->hide();
}

bool Track::_join_labels()
{
    if (_image->parent()) return false;
    // Polished before they join, so that joining the styled block works their
    // rules out once, and they are styled before the name is measured.
    _image->ensurePolished();
    _text->ensurePolished();
    _layout->addWidget(_image, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _layout->addSpacing(5);
    _layout->addWidget(_text, 1);
    // A render (a grab, a graphics effect) sends a block its pending resize with the
    // block's updates turned off for the moment, and a label that joins then takes
    // that state on and keeps it once the block's is back: it would never be drawn.
    // The labels follow the block's own setting instead.
    if (!testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        _image->setAttribute(Qt::WA_UpdatesDisabled, false);
        _text->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    return true;
}

void Track::prepare_labels()
{
    if (_text) _join_labels();
}

void Track::resizeEvent(QResizeEvent* event) { _size_changed(event->size().width(), false); }

void Track::showEvent(QShowEvent*) { _size_changed(width(), true); }

void Track::_size_changed(int width, bool showing)
{
    if (!_text) return;
    if (width <= 50) {
        _image->hide();
        _text->hide();
        return;
    }
    const bool joined = _join_labels();
    if (width <= 100) {
        _image->hide();
        _text->show();
        _elidedText(width - 10);
    } else {
        _image->show();
        _text->show();
        _elidedText(width - 10);
    }
    // Labels that joined, or took their visibility, during the block's own
    // showing would otherwise wait for a layout request that showing it has
    // already used up.
    if (joined || showing) _layout->activate();
}

void Track::_elidedText(int width)
{
    if (_image->isVisible()) width -= _image->width();
    _text->setText(_text->fontMetrics().elidedText(_name, Qt::ElideMiddle, width));
}

}  // namespace clavory
