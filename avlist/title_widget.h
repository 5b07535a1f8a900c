#pragma once
// A section heading of the clip information window: a small diamond and the title.

#include <QString>
#include <QWidget>

namespace clavory {

class TitleWidget : public QWidget {
    Q_OBJECT

public:
    explicit TitleWidget(const QString& text, QWidget* parent = nullptr);
};

}  // namespace clavory
