#pragma once
// The frame-size choices of the XML-family export (ResolutionOption rows).

#include "export/resolutions.h"
#include "export/row_list_model.h"

namespace clavory {

class VideoFormatListModel : public RowListModel<ResolutionOption> {
public:
    using RowListModel::RowListModel;
    const QList<ResolutionOption>& formats() const { return rows(); }
};

}  // namespace clavory
