#pragma once
// A push button whose text never spills out of it: the text stands whole when
// it fits the room inside the button's padding, and elided (on the right or in
// the middle) when it does not; while it is elided, the tool tip shows it whole.
// text() is always the whole text. The button asks the layout for the room of
// its whole text, but can be squeezed down to an ellipsis.

#include <QPushButton>

class QStyleOptionButton;

namespace clavory {

class ElidedTextButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidedTextButton(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    // Sets the whole text ("&&" stands for "&", as on every button) and brings
    // the tool tip up to date with it. Set it through this class: through
    // QAbstractButton the tool tip follows only at the next resize.
    void setText(const QString& text);

    // The text as the button draws it now, mnemonics as in text().
    QString shown_text() const;
    // The room the text has: the width inside the padding, less an icon.
    int text_room() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString _shown_text(const QStyleOptionButton& option) const;
    int _text_room(const QStyleOptionButton& option) const;
    void _refresh_tool_tip();

    Qt::TextElideMode _mode;
    QString _own_tool_tip;  // the whole text this button put into its tool tip
};

// The text a button or label shows for `text`: "&&" becomes "&", a lone "&"
// (a shortcut mark) goes.
QString without_mnemonics(const QString& text);

}  // namespace clavory
