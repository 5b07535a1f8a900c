#pragma once
// The context-menu row of one sync group: a dot of the group's colour and
// "Group <number>" (the same in every language).

#include <QString>

#include "avlist/custom_action_widget.h"

namespace clavory {

class GroupActionWidget : public CustomActionWidget {
    Q_OBJECT

public:
    GroupActionWidget(int index, const QString& color, QWidget* parent = nullptr);
};

}  // namespace clavory
