#pragma once
// The shared base of the list view and the grid view: a frame with the item
// refreshes and the menu road of the mix-ins, and the two reports the panel
// listens to.

#include <QStringList>

#include "avlist/av_list_mixin.h"
#include "avlist/menu_mixin.h"
#include "avlist/offset_option.h"
#include "common/i18n_extensions.h"
#include "components/group_frame.h"

namespace clavory {

class AVItemMixin;

class AVView : public I18nWidget<GroupFrame>, public AVListMixin, public MenuMixin {
    Q_OBJECT

public:
    explicit AVView(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : I18nWidget<GroupFrame>(parent, flags) {}

    QWidget* menu_host() override { return this; }
    void post_offset_changed(const QStringList& paths, const OffsetOption& option) override
    {
        emit offset_changed(paths, option);
    }

signals:
    // A row or tile was double-clicked; the panel passes it on to be played.
    void itemDoubleClicked(clavory::AVItemMixin* item);
    // The offset dialog opened from this view applied an offset.
    void offset_changed(const QStringList& paths, const clavory::OffsetOption& option);
};

}  // namespace clavory
