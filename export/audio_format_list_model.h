#pragma once
// The audio sample-rate choices of the XML-family export.

#include "export/export_rows.h"
#include "export/row_list_model.h"

namespace clavory {

class AudioFormatListModel : public RowListModel<AudioFormatRow> {
public:
    using RowListModel::RowListModel;
    const QList<AudioFormatRow>& formats() const { return rows(); }
};

}  // namespace clavory
