#pragma once
// The two roads between the track panel's play-head and synchronised playback:
// a press or drag on the timeline seeks the playback manager, and the playback
// position (the transport slider) moves the play-head, except while one file
// plays alone. The row controls reach the players through the bridge's track
// options, which the manager already follows.

namespace clavory {

class PlayerSyncManager;
class TrackContainer;

void connect_track_panel_to_playback(TrackContainer& panel, PlayerSyncManager& manager);

}  // namespace clavory
