#pragma once
// The content panel of every masked dialog. A class of its own only so that
// style sheets can select the panel by type ("clavory--DialogFrame").

#include <QFrame>

namespace clavory {

class DialogFrame : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;
};

}  // namespace clavory
