#pragma once
// The import box of the empty media panel: icon, "Import" and a one-line hint;
// a left click anywhere on it emits `clicked`.

#include <QWidget>

#include "common/i18n_extensions.h"

class QLabel;
class QMouseEvent;

namespace clavory {

class ImportWidget : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    explicit ImportWidget(QWidget* parent = nullptr);

    void _retranslate_ui() override;

    QLabel* import_label = nullptr;
    QLabel* import_tips_label = nullptr;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
};

}  // namespace clavory
