#pragma once
// A frame count shown and typed as "HH:MM:SS:FF" at the rate get_fps() gives at
// each use. While the user types, the typed text stays as it is and the value
// follows what it parses to; a value set from outside that the typed text does
// not stand for replaces the text by that value's timecode.
//
// Call this class's setValue (not the base's) when setting a value from code.

#include <functional>

#include <QSpinBox>
#include <QString>

namespace clavory {

class TimecodeSpinBox : public QSpinBox {
    Q_OBJECT

public:
    // A rate of 0 or one that is not finite counts as 25.
    explicit TimecodeSpinBox(std::function<double()> get_fps, QWidget* parent = nullptr);

    QString textFromValue(int value) const override;
    void setValue(int value);

    bool editing() const { return _editing; }
    const QString& editing_text() const { return _editing_text; }

    void on_text_changed(const QString& timecode_text);
    void on_value_changed(int value);

private:
    double fps() const;
    // The frames a typed text stands for at `fps`, unclamped; 0 for text that
    // does not parse.
    static double frames_of(const QString& text, double fps);

    std::function<double()> _get_fps;
    bool _editing = false;
    QString _editing_text;
};

}  // namespace clavory
