#pragma once
// One section of the clip information window: its heading above its rows.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace clavory {

class InfoItemWidget : public QWidget {
    Q_OBJECT

public:
    InfoItemWidget(const QString& title, const QStringList& items, QWidget* parent = nullptr);
};

}  // namespace clavory
