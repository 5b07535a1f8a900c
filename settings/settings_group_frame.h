#pragma once
// The look and the contract of a group of the sync settings page: a bold grey
// title line above a dark rounded panel `content`, which the group fills with
// set_layout(). The page calls save() on Done (copy the widgets into the
// settings model, nothing more) and reset() on Reset (widgets back to their
// defaults, the model untouched).

#include <QFrame>
#include <QString>

class QLabel;
class QLayout;

namespace clavory {

class SettingsGroupFrame : public QFrame {
    Q_OBJECT

public:
    explicit SettingsGroupFrame(const QString& title);

    void set_layout(QLayout* layout);
    void set_title(const QString& title);
    const QLabel* title_label() const { return _title_label; }

    virtual void save() {}
    virtual void reset() {}

    QFrame* content = nullptr;  // object name "content"

private:
    void _set_style_sheet();

    QLabel* _title_label = nullptr;
};

}  // namespace clavory
