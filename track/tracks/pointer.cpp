/*
 * Draws a head 12 units tall and a line one unit wide from pictures scaled beforehand to the
 * screen's physical pixels. Each paint works out both sizes and asks the cache for matching
 * pictures, so a change of state, ratio or size is picked up at the next paint.
 */
#include "track/tracks/pointer.h"

#include <cmath>

#include <QPainter>

namespace clavory {

namespace {
QSize device_size(const QSizeF& size, qreal ratio)
{
    // A 12 x 12 head at ratio 1.5 becomes 18 x 18 pixels.
    return {static_cast<int>(std::lrint(size.width() * ratio)), static_cast<int>(std::lrint(size.height() * ratio))};
}
}  // namespace

Pointer::Pointer(int width, QWidget* parent) : QWidget(parent), _width(width), _parent(parent) { set_activate(false); }

const Pointer::Pictures& Pointer::pictures(qreal ratio, const QSize& head_size, const QSize& line_size)
{
    // A null head means nothing is cached yet or the picture did not load, and then each paint
    // tries again. A null line is not tested, as an empty line size gives one on purpose.
    if (_cache.head.isNull() || _cache.active != _activate || _cache.ratio != ratio || _cache.head_size != head_size ||
        _cache.line_size != line_size) {
        const QString head = _activate ? QStringLiteral(":/images/track_frame_play_head.png")
                                       : QStringLiteral(":/images/track_frame_defaut_head.png");
        const QString line = _activate ? QStringLiteral(":/images/track_frame_play_line.png")
                                       : QStringLiteral(":/images/track_frame_defaut_line.png");
        _cache.active = _activate;
        _cache.ratio = ratio;
        _cache.head_size = head_size;
        _cache.line_size = line_size;
        _cache.head = QPixmap(head).scaled(head_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        _cache.line = line_size.isEmpty()
                          ? QPixmap()
                          : QPixmap(line).scaled(line_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return _cache;
}

void Pointer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF head_rect(0, 0, _width, 12);
    const qreal half = _width / 2.0;
    const int line_height = _parent ? _parent->rect().height() : height();
    // For a width of 12 the line covers x 5.5 to 6.5 and starts at y 6.5, within the head's
    // height, so no gap shows between them.
    const QRectF line_rect(half - 0.5, half + 0.5, 1, line_height);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const Pictures& cached = pictures(ratio, device_size(head_rect.size(), ratio), device_size(line_rect.size(), ratio));
    painter.drawPixmap(head_rect, cached.head, QRectF(cached.head.rect()));
    if (!cached.line.isNull()) painter.drawPixmap(line_rect, cached.line, QRectF(cached.line.rect()));
}

}  // namespace clavory
