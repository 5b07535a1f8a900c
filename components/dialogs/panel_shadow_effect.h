#pragma once
// The drop shadow of a panel whose outline its contents never change: a panel
// with an opaque styled background. Qt's drop shadow blurs the whole panel again
// whenever anything inside it repaints; this one blurs once for each size of the
// panel and lays that shadow under the panel as it paints, so a counter or a
// progress bar that moves inside the panel repaints at the cost of its own
// pixels. The shadow is the one Qt's effect draws, pixel for pixel.

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPoint>
#include <QSize>

namespace clavory {

class PanelShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT

public:
    explicit PanelShadowEffect(QObject* parent = nullptr);

    // How many times the shadow was blurred.
    int shadows_made() const { return _shadows_made; }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    void make_shadow(const QRect& source);
    void forget_shadow() { _shadow = QImage(); }

    QImage _shadow;     // blurred and coloured, in device pixels
    QPoint _shadow_at;  // its top left, from the panel's top left, in device pixels
    QSize _made_for;    // the panel's size in device pixels when it was made
    int _shadows_made = 0;
};

}  // namespace clavory
