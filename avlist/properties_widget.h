#pragma once
// The rows of one section of the clip information window, one selectable
// plain-text line per "Key = value" text, trimmed at both ends.

#include <QStringList>
#include <QWidget>

namespace clavory {

class PropertiesWidget : public QWidget {
    Q_OBJECT

public:
    explicit PropertiesWidget(const QStringList& infos, QWidget* parent = nullptr);
};

}  // namespace clavory
