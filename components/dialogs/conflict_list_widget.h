#pragma once
// The scrolling list of the conflict dialog: one row per group, in the order
// given, scrolled vertically pixel by pixel and never horizontally.

#include <memory>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "common/models/group_model.h"

class QListWidget;

namespace clavory {

// One group of a failed sync with its unresolved files.
struct GroupConflict {
    std::shared_ptr<const GroupModel> group;
    QStringList files;
};
// The rows of the conflict dialog, in the order they are shown.
using GroupConflicts = std::vector<GroupConflict>;

class ConflictListWidget : public QWidget {
    Q_OBJECT

public:
    explicit ConflictListWidget(GroupConflicts conflicts);

    QListWidget* list() const { return _list; }

private:
    void _setup_ui();

    GroupConflicts _conflicts;
    QListWidget* _list = nullptr;
};

}  // namespace clavory
