#pragma once
// The media panel's header: the list and grid mode icons at the left, each
// with a tool tip while hovered, and the import icon at the right. The mode
// icons are enabled only while media exists (checked whenever the bridge's set
// of files changes); disabled they are dimmed to 0.3, and the icon of the
// current mode is highlighted.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/i18n_extensions.h"

namespace clavory {

class HoveredIconButton2;
class TextTooltip;

class AVListHeader : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    static inline const QString kHighlightStyle =
        QStringLiteral(".clavory--HoveredIconButton2 { background: rgba(255,255,255,0.15); border-radius: 2px }");
    static inline const QString kPlainStyle = QStringLiteral(".clavory--HoveredIconButton2 { background: none }");

    explicit AVListHeader(QWidget* parent = nullptr);

    QString mode;
    QPointer<TextTooltip> tooltip;
    HoveredIconButton2* icon_list = nullptr;
    HoveredIconButton2* icon_grid = nullptr;
    HoveredIconButton2* icon_add = nullptr;

    static void set_opacity(QWidget* target, double value);
    static void remove_opacity(QWidget* target);
    void set_icon_opacity();
    void remove_icon_opacity();
    void set_icon_enabled(bool enabled);
    void set_icon_style();
    void on_files_changed();
    void on_mode_switch_enabled(bool enabled);
    // A click on a mode icon: that mode, announced even when it is already set.
    void switch_list_mode(HoveredIconButton2* icon);
    void show_tooltip(HoveredIconButton2* icon);
    void hide_tooltip();

signals:
    void list_mode_switched(const QString& mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
    HoveredIconButton2* make_icon(const char* resource, int side);
};

}  // namespace clavory
