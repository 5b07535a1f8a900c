#pragma once
// The frame-rate choices of the export, offset and audio timecode dialogs.

#include "export/export_rows.h"
#include "export/row_list_model.h"

namespace clavory {

class FrameRateListModel : public RowListModel<FrameRateRow> {
public:
    using RowListModel::RowListModel;
    const QList<FrameRateRow>& frame_rates() const { return rows(); }
};

}  // namespace clavory
