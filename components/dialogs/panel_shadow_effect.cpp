/*
 * Caches a blurred shadow as an image and paints it beneath the panel. draw() reuses the cached
 * image unless it is null or the panel's size has changed, in which case make_shadow() builds it
 * again. The property signals and sourceChanged() only drop the image, so the costly blur waits
 * for the next draw.
 */
#include "components/dialogs/panel_shadow_effect.h"

#include <QPainter>
#include <QPixmap>

// Qt's own blur, the one its drop shadow filter uses (exported by QtWidgets).
Q_DECL_IMPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace clavory {

PanelShadowEffect::PanelShadowEffect(QObject* parent) : QGraphicsDropShadowEffect(parent)
{
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, [this] { forget_shadow(); });
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, [this] { forget_shadow(); });
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, [this] { forget_shadow(); });
}

void PanelShadowEffect::sourceChanged(ChangeFlags flags)
{
    // A repaint inside the panel (SourceInvalidated alone) keeps its outline.
    if (flags & (SourceAttached | SourceDetached | SourceBoundingRectChanged)) forget_shadow();
}

void PanelShadowEffect::draw(QPainter* painter)
{
    if (blurRadius() <= 0 && offset().isNull()) {
        drawSource(painter);
        return;
    }
    const QRect source = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
    if (_shadow.isNull() || _made_for != source.size()) make_shadow(source);
    if (!_shadow.isNull()) {
        // The image and its position are in device pixels, so the painter's own transform must not
        // move or scale them again; it is put back before the panel is drawn.
        const QTransform restore = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawImage(source.topLeft() + _shadow_at, _shadow);
        painter->setWorldTransform(restore);
    }
    drawSource(painter);
}

void PanelShadowEffect::make_shadow(const QRect& source)
{
    _made_for = source.size();
    QPoint at;
    const QPixmap panel = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
    // The null image makes draw() paint the panel alone and try again next time.
    if (panel.isNull()) {
        _shadow = QImage();
        return;
    }
    // As Qt's filter makes it: the panel moved by the offset, its alpha blurred,
    // then filled with the colour.
    QImage moved(panel.size(), QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(panel.devicePixelRatio());
    moved.fill(0);
    QPainter mover(&moved);
    mover.setCompositionMode(QPainter::CompositionMode_Source);
    mover.drawPixmap(offset(), panel);
    mover.end();

    QImage shadow(moved.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(panel.devicePixelRatio());
    shadow.fill(0);
    QPainter blur(&shadow);
    qt_blurImage(&blur, moved, blurRadius(), false, true);
    blur.end();

    QPainter tint(&shadow);
    // SourceIn keeps the blurred alpha and takes the colour from the fill, so the colour's own
    // alpha scales the shadow's.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shadow.rect(), color());
    tint.end();

    _shadow = std::move(shadow);
    // Kept relative to the panel, so a moved panel of the same size can reuse the image: with `at`
    // (40, 50) and the panel at (100, 100) it is (-60, -50).
    _shadow_at = at - source.topLeft();
    ++_shadows_made;
}

}  // namespace clavory
