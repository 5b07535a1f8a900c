#pragma once
// The shared base of a media list row and a grid tile: the clip's path and
// record, its last offset choice, the clip information block (file name, the
// File-TC, Audio-TC, Video and Audio rows with their status dots, and the size,
// duration and date line) and the group and sync badges.
//
// A row or tile derives from it (through I18nWidget<AVItemMixin> when it shows
// translated texts) and builds its picture around av_info_box(), group_box()
// and, for a tile, sync_status_box(). Every text is computed when asked for,
// from the library's shared record, so a change the library made in place is
// seen at the next call. All texts of the block are fixed English texts.

#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "avlist/offset_option.h"
#include "define/records.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace clavory {

class Dot;

// One row of the information block.
struct InfoRow {
    int status = 0;  // an InfoStatus value
    QString title;
    QString content;
};

class AVItemMixin : public QWidget {
    Q_OBJECT

public:
    // `media_info` may not be null; the path is its sourceURL.
    explicit AVItemMixin(MediaFileInfoPtr media_info, QWidget* parent = nullptr);

    const QString& filepath() const { return _filepath; }
    // The path lower-cased (full Unicode mapping, locale-free), as code points:
    // the views' sort key.
    const std::u32string& sort_key() const { return _sort_key; }
    static std::u32string sort_key_of(const QString& filepath);
    const MediaFileInfoPtr& media_info() const { return _media_info; }

    // The last offset the offset dialog set for the clip; none until then.
    std::optional<OffsetOption> offset_option;

    // List row: recomputes the File-TC and Audio-TC texts and dots. Tile: nothing.
    virtual void update_timecode() {}
    // List rows only: the offset label under the thumbnail; null on tiles.
    virtual QLabel* offset_label() const { return nullptr; }
    // Shows `text` in the offset label, hidden when the text is empty.
    virtual void show_offset_text(const QString& text);

    // The block as a new layout; `list_mode` elides the file name to the row's
    // width, the tile's hover window shows it whole.
    QVBoxLayout* av_info_box(bool list_mode = true);
    QLabel* av_basic_info() const;
    InfoRow av_video_data() const;
    InfoRow av_audio_data() const;
    InfoRow av_file_tc_data() const;
    InfoRow av_audio_tc_data() const;
    QString audio_tc_content() const;
    // "fps not set" for none or 0; 24, 25, 30, 50 and 60 as "25.00fps", any other
    // rate by its shortest text at two decimals: "23.98fps", "48.0fps".
    static QString format_fps(std::optional<double> fps);
    QString file_tc_content() const;

    // Group badge: a 20 x 20 square with the group number in the group's colours.
    QHBoxLayout* group_box();
    void update_group();
    void hide_group();

    bool has_file_tc() const;
    bool has_audio_tc() const;
    QString audio_tc() const;
    const AudioTrack* first_audio_track() const;

    // Sync badge: the green or red corner ribbon of the last sync.
    QHBoxLayout* sync_status_box();
    void update_sync_status();
    void show_sync_status();
    void hide_sync_status();

    // The widgets the last av_info_box() built for the two timecode rows.
    QPointer<QLabel> file_tc_content_label;
    QPointer<Dot> file_tc_dot;
    QPointer<QLabel> audio_tc_content_label;
    QPointer<Dot> audio_tc_dot;
    // The badges; the list row makes its own sync_status_label.
    QPointer<QLabel> group;
    QPointer<QLabel> sync_status_label;

protected:
    // Gives badges built after the calls above the state those calls left.
    void restore_badges();

private:
    const MediaFileInfo& info() const { return *_media_info; }
    void set_sync_ribbon();

    // What the badge calls asked for, kept for the badges built later.
    enum class GroupBadge { AsBuilt, Updated, Hidden };
    GroupBadge _group_badge = GroupBadge::AsBuilt;
    bool _sync_ribbon = false;
    std::optional<bool> _sync_visible;

    QString _filepath;
    std::u32string _sort_key;
    MediaFileInfoPtr _media_info;
};

}  // namespace clavory
