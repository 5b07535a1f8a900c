/*
 * Animates and paints a spinning arc over a full ring. Two sequential groups, one for the arc's
 * start and one for its span, run side by side in a parallel group that loops. The animations
 * write the angles through the Qt properties, whose setters ask for a repaint, and paintEvent
 * turns the current angles into Qt's arc units.
 */
#include "components/notices/loading.h"

#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPen>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>

namespace clavory {

namespace {
void set_up(QPropertyAnimation* animation, int from, int to)
{
    animation->setDuration(1000);
    animation->setStartValue(from);
    animation->setEndValue(to);
}
}  // namespace

Loading::Loading(QWidget* parent, bool start) : QWidget(parent)
{
    // The names must match the Q_PROPERTY declarations, since the animation finds the setter by
    // name.
    startAngleAni1 = new QPropertyAnimation(this, "startAngle", this);
    startAngleAni2 = new QPropertyAnimation(this, "startAngle", this);
    spanAngleAni1 = new QPropertyAnimation(this, "spanAngle", this);
    spanAngleAni2 = new QPropertyAnimation(this, "spanAngle", this);
    startAngleAniGroup = new QSequentialAnimationGroup(this);
    spanAngleAniGroup = new QSequentialAnimationGroup(this);
    aniGroup = new QParallelAnimationGroup(this);

    // One cycle of 2 seconds: the arc's start runs 0 to 450 to 1080 degrees while
    // its span grows to 180 and shrinks to 0, so the cycle closes without a jump.
    set_up(startAngleAni1, 0, 450);
    // It starts at 450, where the first half ends; 1080 is three whole turns, so the arc begins at
    // the same place as at 0.
    set_up(startAngleAni2, 450, 1080);
    set_up(spanAngleAni1, 0, 180);
    set_up(spanAngleAni2, 180, 0);
    startAngleAniGroup->addAnimation(startAngleAni1);
    startAngleAniGroup->addAnimation(startAngleAni2);
    spanAngleAniGroup->addAnimation(spanAngleAni1);
    spanAngleAniGroup->addAnimation(spanAngleAni2);
    aniGroup->addAnimation(startAngleAniGroup);
    aniGroup->addAnimation(spanAngleAniGroup);
    aniGroup->setLoopCount(-1);

    setFixedSize(40, 40);
    if (start) this->start();
}

void Loading::start()
{
    // A group that is already running ignores start() and goes on writing its own angles over
    // these zeros.
    _startAngle = 0;
    _spanAngle = 0;
    aniGroup->start();
}

void Loading::stop()
{
    // Stopping comes first, so that no later tick overwrites the zeros.
    aniGroup->stop();
    setStartAngle(0);
    setSpanAngle(0);
}

void Loading::setStartAngle(int angle)
{
    _startAngle = angle;
    update();
}

void Loading::setSpanAngle(int angle)
{
    _spanAngle = angle;
    update();
}

void Loading::setStrokeWidth(int w)
{
    _strokeWidth = w;
    update();
}

int Loading::arc_start() const
{
    // In 64 bits: any int written to startAngle is drawn, none overflows.
    const long long degrees = 180LL - _startAngle;
    // The remainder keeps the sign in C++, hence the added 360: a startAngle of 450 gives -270,
    // then 90, then 1440 sixteenths.
    return static_cast<int>(((degrees % 360) + 360) % 360) * 16;
}

void Loading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal cw = _strokeWidth;
    const qreal w = std::min(height(), width()) - cw;
    // The inset of half the stroke keeps the pen inside the widget: at 40 x 40 with stroke 6 the
    // square is 34 wide and starts at (3, 3).
    const QRectF rc(cw / 2, height() / 2.0 - w / 2, w, w);

    QPen pen(QColor(69, 69, 69, 255), cw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // 5760 is 360 * 16, the full circle.
    painter.drawArc(rc, 0, 5760);

    pen.setColor(QColor(170, 170, 170, 255));
    painter.setPen(pen);
    painter.drawArc(rc, arc_start(), arc_span());
}

}  // namespace clavory
