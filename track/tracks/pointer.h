#pragma once
// The play-head: a head picture at the top and a line picture stretched over
// the full height, amber while active and grey otherwise. The scaled pictures
// are kept until the look, the size or the pixel ratio changes, as the
// play-head is repainted on every playback tick.

#include <QPixmap>
#include <QWidget>

namespace clavory {

class Pointer : public QWidget {
    Q_OBJECT

public:
    explicit Pointer(int width, QWidget* parent = nullptr);

    int origin_width() const { return _width; }
    void set_activate(bool a) { _activate = a; }
    bool is_active() const { return _activate; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pictures {
        bool active = false;
        qreal ratio = 0;
        QSize head_size;
        QSize line_size;
        QPixmap head;
        QPixmap line;
    };
    const Pictures& pictures(qreal ratio, const QSize& head_size, const QSize& line_size);

    int _width;
    QWidget* _parent;
    bool _activate = false;
    Pictures _cache;
};

}  // namespace clavory
