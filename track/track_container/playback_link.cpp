/*
 * Carries the overall position both ways between the track panel and the manager's total slider.
 */
#include "track/track_container/playback_link.h"

#include <QPointer>

#include "components/slider.h"
#include "player/player_sync_manager.h"
#include "track/track_container/track_container.h"

namespace clavory {

void connect_track_panel_to_playback(TrackContainer& panel, PlayerSyncManager& manager)
{
    QObject::connect(&panel, &TrackContainer::overall_progress_changed, &manager,
                     &PlayerSyncManager::on_overall_progress_changed);
    Slider* slider = manager.total_slider();
    // With the panel as context object, Qt drops this connection when the panel is destroyed.
    QObject::connect(slider, &Slider::valueChanged, &panel, [&panel, &manager, slider](int value) {
        if (manager.is_single_file_mode()) return;
        const int maximum = slider->maximum();
        // Guards the division; with a maximum of 1000, value 250 becomes 0.25.
        if (maximum <= 0) return;
        panel.set_overall_progress(static_cast<double>(value) / maximum);
    });
}

}  // namespace clavory
