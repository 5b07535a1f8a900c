#pragma once
// The hover window of a grid tile: the clip information block with the whole
// file name, in a frameless tool-tip window that lets the mouse through. It
// opens 86 right of and 60 below the tile's top-left corner and takes the size
// of its content; its looks come from the tile's style sheet.

#include <QWidget>

class QVBoxLayout;

namespace clavory {

class AVGridItemInfo : public QWidget {
    Q_OBJECT

public:
    // The window adopts `info_view`.
    AVGridItemInfo(QWidget* parent, QVBoxLayout* info_view);

    QVBoxLayout* info_view = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup();
};

}  // namespace clavory
