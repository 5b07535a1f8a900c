#pragma once
// A coloured dot: one filled, antialiased circle without outline over the whole
// of a fixed square widget, used as a status lamp or a group-colour marker.

#include <QColor>
#include <QIcon>
#include <QWidget>

namespace clavory {

class Dot : public QWidget {
    Q_OBJECT
public:
    // `color` is a QColor or a colour name such as "#FE4843"; the widget is fixed
    // at diameter x diameter pixels.
    explicit Dot(const QColor& color, int diameter = 8, QWidget* parent = nullptr);

    // Recolours and repaints at once (not deferred), also for the same colour.
    void update_color(const QColor& color);

    QColor color() const { return _color; }
    int diameter() const { return _diameter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    int _diameter;
};

// The same circle as an icon: one diameter x diameter pixmap, transparent outside it.
QIcon DotIcon(const QColor& color, int diameter = 8);

}  // namespace clavory
