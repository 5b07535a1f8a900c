#pragma once
// The common base of the clip blocks: a tinted frame with a small picture and
// the clip's name, which hides the picture and the name, or shortens the name
// in the middle, as the block gets narrower. A block takes exactly the width
// its row gives it: neither the picture nor the name asks for more.
//
// Both labels are made with the block but join its layout only when a width
// update first leaves room for one of them, or when the row hands them over in
// the window's spare time after its build (prepare_labels): a day of clips too
// narrow to show either (the whole day in sight) is built without them, and the
// first zoom into it finds them in place.

#include <QFrame>
#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace clavory {

class Track : public QFrame {
    Q_OBJECT

public:
    // Where a block's tint comes from: its own style sheet, or the rules of the
    // row it is made for (which hold the same declarations).
    enum StyleSource { OwnStyle, RowStyle };

    Track(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent = nullptr);
    ~Track() override;

    const QString& name() const { return _name; }
    void set_name(const QString& name) { _name = name; }
    const QPixmap& icon() const { return _icon; }
    void set_icon(const QPixmap& icon) { _icon = icon; }
    qint64 duration() const { return _duration; }
    void set_duration(qint64 duration) { _duration = duration; }
    qint64 offset() const { return _offset; }
    // Throws std::out_of_range for a negative offset, keeping the old one.
    void set_offset(qint64 offset);
    int number() const { return _number; }
    // Throws std::out_of_range below 1, keeping the old number.
    void set_number(int number);

    // Joins both labels to the block, hidden until a width has room for them.
    void prepare_labels();

    QLabel* image_label() const { return _image; }
    QLabel* text_label() const { return _text; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Layout shared by both kinds: the picture, 5 px, the name.
    void setup_layout(const QPixmap& picture, Qt::Alignment name_alignment, bool align_name);

    QLabel* _image = nullptr;
    QLabel* _text = nullptr;
    QHBoxLayout* _layout = nullptr;

private:
    // Adds both labels to the layout the first time; true when it did.
    bool _join_labels();
    void _size_changed(int width, bool showing);
    void _elidedText(int width);

    QString _name;
    QPixmap _icon;
    qint64 _duration;
    qint64 _offset;
    int _number = 1;
};

}  // namespace clavory
