#pragma once
// The common ground of the kit's icon tool buttons: built from a text, an
// icon, an icon size and a tool-button style, not auto-raised and not
// checkable; drawn at opacity 0.5 while the mouse is pressed on it, with the
// effect taken off on release; and it knows whether the pointer is over it.

#include <QIcon>
#include <QSize>
#include <QString>
#include <QToolButton>

namespace clavory {

class FeedbackToolButton : public QToolButton {
    Q_OBJECT
public:
    FeedbackToolButton(const QString& text, const QIcon& icon, const QSize& icon_size,
                       Qt::ToolButtonStyle tool_button_style, QWidget* parent = nullptr);

    // Between an enter and a leave event.
    bool is_hovered() const { return _hovered; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _hovered = false;
};

}  // namespace clavory
