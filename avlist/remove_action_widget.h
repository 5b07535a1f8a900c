#pragma once
// The context menu's "Remove Files" row: its title, and a remove icon at the
// right end shown only while the row is highlighted.

#include <QString>

#include "avlist/custom_action_widget.h"

class QLabel;

namespace clavory {

class RemoveActionWidget : public CustomActionWidget {
    Q_OBJECT

public:
    explicit RemoveActionWidget(const QString& title, QWidget* parent = nullptr);

    void hover() override;
    void unhover() override;

    QLabel* label_title = nullptr;
    QLabel* icon_label = nullptr;
};

}  // namespace clavory
