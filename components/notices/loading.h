#pragma once
// A busy indicator: a fixed 40 x 40 dark ring with a lighter arc that runs round
// it, growing and shrinking, every 2 seconds until stopped. The animation runs
// whether the widget is visible or not.

#include <QWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;
class QSequentialAnimationGroup;

namespace clavory {

class Loading : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(int spanAngle READ spanAngle WRITE setSpanAngle)
    Q_PROPERTY(int strokeWidth READ getStrokeWidth WRITE setStrokeWidth)

public:
    explicit Loading(QWidget* parent = nullptr, bool start = true);

    // Runs from the beginning of a cycle; a running spinner goes on.
    void start();
    // Stops where it is and sets both angles to 0.
    void stop();

    // In degrees, as the animations write them; each setter repaints.
    int startAngle() const { return _startAngle; }
    void setStartAngle(int angle);
    int spanAngle() const { return _spanAngle; }
    void setSpanAngle(int angle);
    int getStrokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(int w);

    // The arc as the next paint draws it, in sixteenths of a degree: it begins
    // at 180 - startAngle degrees (0 to 359, three o'clock being 0) and runs
    // spanAngle degrees clockwise (a negative span).
    int arc_start() const;
    int arc_span() const { return -_spanAngle * 16; }

    QPropertyAnimation* startAngleAni1 = nullptr;
    QPropertyAnimation* startAngleAni2 = nullptr;
    QPropertyAnimation* spanAngleAni1 = nullptr;
    QPropertyAnimation* spanAngleAni2 = nullptr;
    QSequentialAnimationGroup* startAngleAniGroup = nullptr;
    QSequentialAnimationGroup* spanAngleAniGroup = nullptr;
    QParallelAnimationGroup* aniGroup = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _strokeWidth = 6;
    int _startAngle = -180;
    int _spanAngle = 0;
};

}  // namespace clavory
