#pragma once
// The "Show Info" window of one clip: a frameless tool window of 600 x 600 over
// the main window, not modal and not dimming it, dragged by its title bar. It
// lists the clip's general properties, tracks, timecodes and metadata as
// "Key = value" rows. One per application: asking again while it is open shows
// the new clip in the same window. Closing it (its button, Escape, or code)
// frees it; the next request builds a new one, centred again.

#include <QDialog>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include "common/i18n_extensions.h"
#include "define/records.h"

class QFrame;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace clavory {

class InfoDialog : public I18nWidget<QDialog> {
    Q_OBJECT

public:
    explicit InfoDialog(const MediaFileInfoPtr& media_info, QWidget* parent = nullptr);

    static void show_dialog(const MediaFileInfoPtr& media_info, QWidget* parent);
    // The open window, or null.
    static InfoDialog* instance();

    void set_media_info(const MediaFileInfoPtr& media_info);
    void _retranslate_ui() override;
    void reject() override;

    // The section texts.
    static QStringList _general_properties(const MediaFileInfo& info);
    static QStringList _video_track_properties(const MediaFileInfo& info);
    static QStringList _audio_track_properties(const MediaFileInfo& info);
    static QStringList _timecode_properties(const MediaFileInfo& info);
    static QStringList _used_metadata_properties(const MediaFileInfo& info);
    static QStringList _origin_file_metadata_properties(const MediaFileInfo& info);

    QScrollArea* scroll_area() const { return _scroll_area; }
    QLabel* title_label() const { return _title_label; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* _title_bar_widget();
    void _set_style_sheet();
    static void _add_if_not_null(QLayout* layout, QWidget* widget);
    static QWidget* _genral_list_widget(const QStringList& items);
    static QWidget* _video_track_widget(const MediaFileInfo& info);
    static QWidget* _audio_tracks_widget(const MediaFileInfo& info);
    static QWidget* _timecode_widget(const MediaFileInfo& info);
    static QWidget* _used_metadata_widget(const MediaFileInfo& info);
    static QWidget* _origin_file_metadata_widget(const MediaFileInfo& info);
    static QWidget* _xml_metadata_widget(const MediaFileInfo& info);

    static QPointer<InfoDialog> _instance;

    QVBoxLayout* _layout = nullptr;
    QFrame* _root = nullptr;
    QFrame* _title_bar = nullptr;
    QLabel* _title_label = nullptr;
    QScrollArea* _scroll_area = nullptr;
    bool _drag = false;
    QPointF _pos;
    QPoint _left_top;
};

}  // namespace clavory
