/*
 * Builds the panel that shows the synced tracks under a bar with the camera audio box and the zoom
 * slider, and keeps it in step with the sync bridge. Signals from the bridge refill or clear the
 * tracks, and one state routine then reads the bridge's state to decide what is enabled and
 * visible. User actions run the other way: the sync button and the audio box start a sync, whose
 * result comes back through the success signal. Progress reported by the tracks is passed on as
 * the panel's own signals.
 */
#include "track/track_container/track_container.h"

#include <cmath>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"
#include "common/widget_extension.h"
#include "components/button.h"
#include "components/horizontal_line.h"
#include "components/label.h"
#include "components/slider.h"

namespace clavory {

namespace {
const char* flag(bool value) { return value ? "True" : "False"; }
}  // namespace

TrackContainer::TrackContainer(QWidget* parent) : I18nWidget<GroupFrame>(parent)
{
    _set_style_sheet();
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    keep_camera_audio_checkbox = new QCheckBox(QStringLiteral("Keep Camera Audio"));
    keep_camera_audio_checkbox->setObjectName(QStringLiteral("keep"));
    zoom_label = new Label(QStringLiteral("Zoom"), QStringLiteral("zoom"));
    zoom_label->setAlignment(Qt::AlignCenter);
    zoom_slider = new Slider(0);
    zoom_slider->setMinimum(0);
    zoom_slider->setMaximum(100);
    zoom_slider->setOrientation(Qt::Horizontal);
    slider_value_label = new Label(QStringLiteral("0%"), QStringLiteral("zoomValue"));
    slider_value_label->setAlignment(Qt::AlignCenter);
    // The layout mode is read once here and again on each successful sync, so a changed setting
    // shows up with the next result.
    tracks_frame = new TracksComposition(ConfigurationManager::instance().sync_settings.linear_timeline_mode_enabled());

    auto* top_bar = new QHBoxLayout();
    top_bar->setContentsMargins(20, 12, 20, 12);
    top_bar->setAlignment(Qt::AlignVCenter);
    // clicked fires on user action and not on setChecked, so putting the box back in the handler
    // does not call the handler again.
    connect(keep_camera_audio_checkbox, &QCheckBox::clicked, this, &TrackContainer::keep_camera_audio_state_changed);
    top_bar->addWidget(keep_camera_audio_checkbox);
    auto* zoom = new QHBoxLayout();
    zoom->setAlignment(Qt::AlignRight);
    zoom->addWidget(zoom_label, 0, Qt::AlignCenter);
    zoom->addSpacing(11);
    connect(zoom_slider, &Slider::valueChanged, this, &TrackContainer::slider_value_changed);
    zoom->addWidget(zoom_slider, 0, Qt::AlignRight);
    zoom->addSpacing(10);
    zoom->addWidget(slider_value_label, 0, Qt::AlignRight);
    top_bar->addLayout(zoom);
    layout->addLayout(top_bar);
    layout->addWidget(new HorizontalLine());

    connect(tracks_frame, &TracksComposition::progress_changed, this, &TrackContainer::on_progress_changed);
    connect(tracks_frame, &TracksComposition::overall_progress_changed, this,
            &TrackContainer::on_overall_progress_changed);
    layout->addSpacing(0);
    layout->addWidget(tracks_frame, 1);

    // The button is a child of the panel but belongs to no layout, because it floats over the
    // tracks. Its position therefore has to be worked out by hand whenever the panel or the
    // button's text changes size.
    smart_sync_button = new Button(QStringLiteral("Smart sync"), QStringLiteral("smartSync"), this);
    connect(smart_sync_button, &Button::clicked, this, &TrackContainer::smart_sync);
    smart_sync_button->hide();

    syncer = &VantorWrapper::instance();
    connect(syncer, &VantorWrapper::sync_succeed, this, &TrackContainer::synced);
    connect(syncer, &VantorWrapper::import_finished, this, &TrackContainer::_on_import_finished);
    connect(syncer, &VantorWrapper::file_removed, this, &TrackContainer::_on_file_removed);
    connect(syncer, &VantorWrapper::sync_info_reseted, this, &TrackContainer::_reset);

    // These two come last because they use the widgets and the bridge pointer set up above. The
    // first replaces the English placeholder texts, the second brings the controls in line with a
    // state the bridge may already be in.
    _retranslate_ui();
    _state_changed();
}

void TrackContainer::_set_style_sheet()
{
    setStyleSheet(QStringLiteral("#keep { font-size: 10px; font-weight: 900; color: rgba(140, 140, 140, 1); "
                                 "line-height: 16px; }"));
}

void TrackContainer::_retranslate_ui()
{
    smart_sync_button->setText(translate("home_smart_sync"));
    keep_camera_audio_checkbox->setText(translate("home_track_keep_audio_tips"));
    zoom_label->setText(translate("home_track_zoom"));
    // The new text can change the button's width, so it is resized before it is centred.
    smart_sync_button->adjustSize();
    _center_smart_sync_button();
}

void TrackContainer::set_overall_progress(double progress) { tracks_frame->set_overall_progress(progress); }

void TrackContainer::set_progress(const QString& file_path, double progress)
{
    tracks_frame->set_progress(file_path, progress);
}

double TrackContainer::zoom_scale(int value) { return std::pow((value + 100) / 100.0, 3); }

void TrackContainer::slider_value_changed()
{
    const int v = zoom_slider->value();
    slider_value_label->setText(QStringLiteral("%1%").arg(v));
    tracks_frame->scale_view(zoom_scale(v));
}

void TrackContainer::smart_sync()
{
    // Grouping and layout mode come from the saved settings here, whereas a click on the camera
    // audio box repeats the sync with the values the bridge holds.
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    const bool auto_set_groups = settings.auto_set_groups_enabled();
    const bool linear = settings.linear_timeline_mode_enabled();
    app_log::info("track smart sync start, auto_set_groups {} linear_mode {}", flag(auto_set_groups), flag(linear));
    syncer->sync(syncer->sync_type(), syncer->fps(), auto_set_groups, linear,
                 keep_camera_audio_checkbox->checkState() == Qt::Checked);
}

void TrackContainer::keep_camera_audio_state_changed()
{
    // Refused while an export runs: the box goes back to what the bridge holds.
    if (syncer->refuse_while_exporting("keep camera audio")) {
        keep_camera_audio_checkbox->setChecked(syncer->is_keep_camera_audio());
        return;
    }
    const bool keep = keep_camera_audio_checkbox->checkState() == Qt::Checked;
    // The bridge gets the new value before the sync is started, and listeners to the track options
    // are told after that call.
    syncer->set_is_keep_camera_audio(keep);
    syncer->sync(syncer->sync_type(), syncer->fps(), syncer->is_auto_set_group(), syncer->is_linear_time_mode(), keep);
    syncer->raise_track_options_changed();
}

void TrackContainer::synced(const SyncInfo& sync_info)
{
    // The mode is set ahead of the tracks, so the new rows are laid out with the current setting.
    tracks_frame->set_is_linear_mode(ConfigurationManager::instance().sync_settings.linear_timeline_mode_enabled());
    tracks_frame->set_tracks(sync_info);
    _state_changed();
}

void TrackContainer::_on_import_finished(const QStringList&) { _state_changed(); }

void TrackContainer::_on_file_removed(const QStringList&) { _state_changed(); }

void TrackContainer::_reset()
{
    // Tracks are cleared here whatever state the bridge reports; the call after it then updates
    // the controls.
    tracks_frame->clear();
    _state_changed();
}

void TrackContainer::on_progress_changed(const FilesProgress& files_progress) { emit progress_changed(files_progress); }

void TrackContainer::on_overall_progress_changed(double overall_progress)
{
    emit overall_progress_changed(overall_progress);
}

void TrackContainer::_state_changed()
{
    const SyncState state = syncer->state();
    app_log::info("sync state changed {}", state);
    // Before a sync there is nothing to zoom or play, so the controls are off. With no files the
    // tracks are emptied as well. With files imported, rows from an earlier sync stay in view but
    // disabled, and the sync button appears.
    if (state == SyncState::Default || state == SyncState::Imported) {
        if (state == SyncState::Default) tracks_frame->clear();
        tracks_frame->setEnabled(false);
        smart_sync_button->setVisible(state == SyncState::Imported);
        // The button overlaps the tracks, so it has to be brought to the front to be seen and
        // clicked.
        if (state == SyncState::Imported) smart_sync_button->raise();
        WidgetExtension::set_enable(keep_camera_audio_checkbox, false);
        WidgetExtension::set_enable(slider_value_label, false);
        zoom_slider->setEnabled(false);
        zoom_label->setEnabled(false);
    } else {
        tracks_frame->setEnabled(true);
        smart_sync_button->hide();
        WidgetExtension::set_enable(keep_camera_audio_checkbox, true);
        WidgetExtension::set_enable(zoom_slider, true);
        WidgetExtension::set_enable(slider_value_label, true);
        zoom_label->setEnabled(true);
    }
}

void TrackContainer::resizeEvent(QResizeEvent* event)
{
    I18nWidget<GroupFrame>::resizeEvent(event);
    _center_smart_sync_button();
}

void TrackContainer::_center_smart_sync_button()
{
    // Half the free space on each side: a panel 800 wide and a button 120 wide give x = 340. If
    // the panel is smaller than the button the result is negative and the button sticks out evenly
    // on both sides.
    const double x = (width() - smart_sync_button->width()) / 2.0;
    const double y = (height() - smart_sync_button->height()) / 2.0;
    smart_sync_button->move(static_cast<int>(std::lrint(x)), static_cast<int>(std::lrint(y)));
}

// Reduces the tracks to the segments whose file belongs to the group, keeping their order and
// leaving out tracks that end up empty. With a group of A and C, the tracks {A, B}, {B}, {C}
// become {A}, {C}. It also looks up the segment of the selected file in the same pass.
std::pair<VectorSyncFileInfos, std::optional<SyncFileInfo>> TrackContainer::filter_track(
    const SyncGroup& sync_group, const VectorSyncFileInfos& tracks, const MediaFileInfoPtr& selected_file_info,
    const std::optional<SyncFileInfo>& selected_sync_file)
{
    VectorSyncFileInfos rows;
    // The caller's segment is the fallback and is returned unchanged when the selected file occurs
    // in none of the tracks.
    std::optional<SyncFileInfo> segment = selected_sync_file;
    for (const VectorSyncFileInfo& track : tracks) {
        VectorSyncFileInfo row;
        for (const SyncFileInfo& s : track) {
            if (std::find(sync_group.group.begin(), sync_group.group.end(), s.fileInfo) != sync_group.group.end())
                row.push_back(s);
            // This test stands apart from the group test, so a selected file outside the group is
            // found too. If the file has several segments, the last one met wins. The null check
            // keeps an empty selection from matching a segment without a file.
            if (selected_file_info && s.fileInfo == selected_file_info) segment = s;
        }
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return {rows, segment};
}

}  // namespace clavory
