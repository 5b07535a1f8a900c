#pragma once
// The answer to a sync that left unresolved files: the conflicting files group
// by group, and two ways out. "Unsynced materials" closes the dialog, then drops
// the sync result and the library's grouping; "Automatically allocate" lets the
// library move the files into new groups and syncs again with the bridge's last
// parameters (automatic group assignment off), then closes the dialog, also when
// that fails (the failure is logged). Run with exec() over the main window.

#include "common/vantor_wrapper.h"
#include "components/dialogs/conflict_list_widget.h"
#include "components/dialogs/mask_dialog.h"

class QPushButton;
class QVBoxLayout;

namespace clavory {

class ConflictDialog : public MaskDialog {
    Q_OBJECT

public:
    // `conflicts`: the rows, in the order shown; `iffyFiles`: the failed sync's
    // map of unresolved files, handed on unchanged.
    ConflictDialog(GroupConflicts conflicts, MapIffyGroups iffyFiles, QWidget* parent);

    void cancel();
    void auto_allocate();

private:
    void _setup_ui();
    void _set_style_sheet();

    GroupConflicts _conflicts;
    MapIffyGroups _iffyFiles;
    QVBoxLayout* _layout = nullptr;
};

}  // namespace clavory
