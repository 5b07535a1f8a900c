#pragma once
// One clip in the media list: its thumbnail with the group badge and the
// offset over it, the clip information block, and a status column with the
// conflict badge at the top and the sync badge at the bottom.
//
// The row keeps no media state of its own: the views call its update
// operations when the bridge reports a change, and each re-reads the shared
// record.
//
// A row made with `Deferred` builds its widgets only at ensure_built(): the
// list builds the rows that come into sight, and gives back the widgets of rows
// long out of sight with release(). While it has no widgets its widget
// pointers are null, and the badge and offset calls keep what they were asked,
// so the widgets built later show the same as if they had been there all along.

#include <QPointer>

#include "avlist/av_item_mixin.h"
#include "common/i18n_extensions.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace clavory {

class TextTooltip;

class AVListItem : public I18nWidget<AVItemMixin> {
    Q_OBJECT

public:
    static constexpr int kPictureWidth = 164;
    static constexpr double kPictureRatio = 164.0 / 122.0;

    struct Deferred {};

    AVListItem(const QString& filepath, MediaFileInfoPtr media_info);
    AVListItem(const QString& filepath, MediaFileInfoPtr media_info, Deferred);

    bool is_built() const { return _built; }
    // Builds the widgets if they are not built yet.
    void ensure_built();
    // Deletes the widgets of a built row; ensure_built() makes them again, once
    // the row is out of any window.
    void release();

    QLabel* offset_label() const override { return _offset_label; }
    void show_offset_text(const QString& text) override;
    void update_timecode() override;
    void update_file_tc();
    void update_audio_tc();
    void update_timecode_status();
    // (File-TC status, Audio-TC status), each an InfoStatus value.
    std::pair<int, int> timecode_status() const;

    void show_conflict_status();
    void hide_conflict_status();
    void show_conflict_tooltip();
    void hide_conflict_tooltip();

    QLabel* thumbnail = nullptr;
    QLabel* conflict_label = nullptr;
    QPointer<TextTooltip> conflict_tooltip;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
    QHBoxLayout* av_box();
    QLabel* av_image();
    QHBoxLayout* offset_box();
    QVBoxLayout* sync_status_and_conflict_box();
    void replace_conflict_tooltip();

    QLabel* _offset_label = nullptr;
    bool _built = false;
    QString _offset_text;
    std::optional<bool> _conflict_shown;
};

}  // namespace clavory
