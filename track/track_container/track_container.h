#pragma once
// The track panel, under the media panel and the player: a top bar with Keep
// Camera Audio and the zoom, and the tracks composition with the rows and the
// play-head. It follows the bridge's sync state, starts Smart Sync, syncs again
// when Keep Camera Audio is clicked, and passes the play-head position both
// ways as plain values: progress ratios 0 to 1.

#include <utility>

#include <QCheckBox>

#include "common/i18n_extensions.h"
#include "components/group_frame.h"
#include "define/records.h"
#include "track/tracks/tracks_composition.h"

namespace clavory {

class Button;
class Label;
class Slider;
class VantorWrapper;

class TrackContainer : public I18nWidget<GroupFrame> {
    Q_OBJECT

public:
    explicit TrackContainer(QWidget* parent = nullptr);

    // The play-head at this fraction of the timeline; emits nothing.
    void set_overall_progress(double progress);
    void set_progress(const QString& file_path, double progress);

    // The zoom factor of a slider value 0 to 100: ((v + 100) / 100) cubed.
    static double zoom_scale(int value);

    // The tracks of `tracks` cut down to the segments of the group's files, and
    // the last segment of the selected file (or the one given).
    static std::pair<VectorSyncFileInfos, std::optional<SyncFileInfo>> filter_track(
        const SyncGroup& sync_group, const VectorSyncFileInfos& tracks, const MediaFileInfoPtr& selected_file_info,
        const std::optional<SyncFileInfo>& selected_sync_file);

    void _retranslate_ui() override;

    QCheckBox* keep_camera_audio_checkbox = nullptr;
    Label* zoom_label = nullptr;
    Slider* zoom_slider = nullptr;
    Label* slider_value_label = nullptr;
    TracksComposition* tracks_frame = nullptr;
    Button* smart_sync_button = nullptr;

signals:
    void progress_changed(const clavory::FilesProgress& files_progress);
    void overall_progress_changed(double overall_progress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void slider_value_changed();
    void keep_camera_audio_state_changed();
    void smart_sync();
    void synced(const SyncInfo& sync_info);
    void _on_import_finished(const QStringList& paths);
    void _on_file_removed(const QStringList& files);
    void _reset();
    void on_progress_changed(const FilesProgress& files_progress);
    void on_overall_progress_changed(double overall_progress);
    void _state_changed();
    void _set_style_sheet();
    void _fit_smart_sync_button();
    void _center_smart_sync_button();

    VantorWrapper* syncer = nullptr;
};

}  // namespace clavory
