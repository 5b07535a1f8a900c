#pragma once
// The body of the track panel: the row-controls column on the left and the
// timeline rows area with its play-head on the right, each in a scroll area,
// scrolled together. It draws a sync result as rows (video tracks from the last
// to the first, then audio tracks from the first to the last), places the
// play-head from playback progress, reports the play-head's moves, and writes
// the row controls' edits into the bridge's track options.

#include <utility>

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "components/track/channel.h"
#include "components/track/track_item_model.h"
#include "define/records.h"
#include "track/tracks/track_line_item.h"
#include "track/tracks/tracks_list_widget.h"

class QScrollArea;

namespace clavory {

class ButtonsListWidget;
class FirstFrames;

class TracksComposition : public QFrame {
    Q_OBJECT

public:
    explicit TracksComposition(bool is_linear_mode);

    void set_tracks(const SyncInfo& sync_info);
    void draw_tracks_from_reference_av_file(const SyncFileInfo& reference_file, const VectorSyncFileInfos& video_lines,
                                            const VectorSyncFileInfos& audio_lines);
    // Where a segment lies relative to the reference, in seconds: (start, duration).
    static std::pair<double, double> _calculate_location_info(const SyncFileInfo& source_file,
                                                              const SyncFileInfo& info);
    void clear();
    void scale_view(double factor);
    void set_is_linear_mode(bool m);
    void set_progress(const QString& file_path, double progress);
    void set_overall_progress(double progress);
    void on_offset_changed(const FilesProgress& files_progress, double overall_progress);

    void draw_line_with_track_items(const VectorSyncFileInfo& track_items, int number, MediaType media_type);
    void draw_line_with_track_items(const QList<TrackLineItem>& track_items, int number, MediaType media_type);
    // The block picture of a file: its first frame fitted into 35 x 20, or the
    // default picture when the frame is missing or its bytes are too few.
    static QPixmap _get_video_icon(const MediaFileInfo& media_info);

    // Edits of the track options from the row controls.
    void on_visible_changed(const QStringList& sources, bool visible);
    void on_play_clicked(const QStringList& sources, bool state);
    void on_mute_clicked(const QStringList& sources, bool muted);
    void on_solo_clicked(const QStringList& sources, bool soloed);
    void on_volume_changed(Channel* channel, int volume);

    QScrollArea* left_scroll = nullptr;
    ButtonsListWidget* left_list = nullptr;
    QScrollArea* scroll = nullptr;
    TracksListWidget* track_frame = nullptr;

signals:
    void progress_changed(const clavory::FilesProgress& files_progress);
    void overall_progress_changed(double overall_progress);

protected:
    bool eventFilter(QObject* sender, QEvent* event) override;

private:
    // One placed item, whichever record it came from.
    struct Placed {
        MediaFileInfoPtr file_info;
        double start_pos = 0;
        double length = 0;
        double source_in = 0;
        QString segment_id;
        int16_t audio_track_id = 0;
    };
    void _draw_line(const QList<Placed>& items, int number, MediaType media_type);
    // The first frames of the video rows `set_tracks` is drawing, fitted ahead.
    FirstFrames* _first_frames = nullptr;
    enum class Kind { Video, Audio };
    void _update_option(const QStringList& sources, Kind key, bool solo, bool value);
};

// Seconds as whole milliseconds, halves to even; 0 for a value that is not a number.
qint64 seconds_to_ms(double seconds);

}  // namespace clavory
