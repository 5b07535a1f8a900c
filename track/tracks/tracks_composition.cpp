/*
 * Builds the timeline from sync results: every row gets a line in the right scroll area and one
 * control in the left, added in the same order so that they stay level. Video rows take their
 * pictures from a small thread pool that lives only while the rows are built. Play-head moves
 * arrive as ratios and become millisecond offsets, and moves made in the timeline go out again as
 * signals. Clicks and volume changes on the controls are written into the track options held by
 * VantorWrapper, followed by a change notice.
 */
#include "track/tracks/tracks_composition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/track/audio_buttons.h"
#include "components/track/track_line.h"
#include "components/track/video_buttons.h"
#include "components/vertical_line.h"
#include "track/tracks/buttons_list_widget.h"

namespace clavory {

// Rounds to the nearest millisecond, so 1.2346 s gives 1235. NaN and infinity give 0, and the
// clamp keeps the value inside what a 64-bit integer holds, as llrint has no defined result beyond
// it. The limit is also below 2^53, up to which a double holds every whole number exactly.
qint64 seconds_to_ms(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms)) return 0;
    constexpr double limit = 9.0e15;
    return std::llrint(std::clamp(ms, -limit, limit));
}

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The file's first frame fitted into 35 x 20, or none when the frame is missing
// or its bytes are too few. Touches no pixmap, so any thread may make it.
std::optional<QImage> fitted_first_frame(const MediaFileInfo& media_info)
{
    const qint64 width = media_info.imageWidth;
    const qint64 height = media_info.imageHeight;
    // The bounds on both sides keep the product and the casts to int below from overflowing, and
    // the size check keeps QImage from reading past the buffer, since it uses the bytes in place.
    // At 4 bytes a pixel, a 1920 x 1080 frame needs 8,294,400 bytes.
    const bool whole = width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
                       static_cast<qint64>(media_info.imageData.size()) >= width * height * 4;
    if (!whole) return std::nullopt;
    const QImage frame(media_info.imageData.data(), static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(width * 4), QImage::Format_RGB32);
    // scaled() copies, so the picture outlives the record's bytes.
    return frame.scaled(35, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The step from QImage to QPixmap is kept apart from the fitting because pixmaps belong to the GUI
// thread.
QPixmap block_picture(const std::optional<QImage>& fitted)
{
    if (!fitted) return resource_pixmap(QStringLiteral(":/images/video_default.png"));
    return QPixmap::fromImage(*fitted);
}

}  // namespace

// First frames fitted into block pictures on a few worker threads, row after
// row in the order the rows are drawn. Smooth scaling of full first frames is
// most of what a day of video costs to draw: this way the GUI thread builds one
// row while the frames of the next ones are fitted, and waits only for the
// frames of the row it draws, lending a hand meanwhile.
class FirstFrames {
public:
    // All slots, counts and the work order are laid out before the first thread starts. The outer
    // containers are not resized after that, so workers can index them while other rows are being
    // filled.
    explicit FirstFrames(std::vector<std::vector<MediaFileInfoPtr>> rows) : _files(std::move(rows))
    {
        _fitted.resize(_files.size());
        _left.resize(_files.size());
        for (size_t row = 0; row < _files.size(); ++row) {
            _fitted[row].resize(_files[row].size());
            _left[row] = _files[row].size();
            for (size_t item = 0; item < _files[row].size(); ++item) _order.emplace_back(row, item);
        }
        constexpr size_t kFramesPerThread = 8;
        // One helper for every 8 frames, at most 3: 7 frames get none, 20 get two.
        // hardware_concurrency() may return 0 when the number is unknown, and then there are no
        // helpers and take_next() does all the fitting on the calling thread.
        const size_t helpers =
            std::min<size_t>({_order.size() / kFramesPerThread, 3, std::thread::hardware_concurrency()});
        try {
            for (size_t i = 0; i < helpers; ++i)
                _threads.emplace_back([this] {
                    while (fit_next()) {
                    }
                });
        } catch (const std::system_error&) {
            // No thread to be had: the GUI thread fits them alone.
        }
    }

    // Moving the counter to the end makes the workers stop after the frame they have in hand. They
    // must be joined here, before the members they use are destroyed, and because destroying a
    // joinable std::thread ends the program.
    ~FirstFrames()
    {
        _next = _order.size();  // nothing more is taken up
        for (std::thread& thread : _threads) thread.join();
    }

    FirstFrames(const FirstFrames&) = delete;
    FirstFrames& operator=(const FirstFrames&) = delete;

    // The next row's fitted frames, in item order, when `files` are that row's
    // files; none otherwise.
    std::optional<std::vector<std::optional<QImage>>> take_next(const std::vector<MediaFileInfoPtr>& files)
    {
        // Rows are handed out strictly in the order given to the constructor. A list that does not
        // match leaves _taken alone, so the expected row can still be asked for later.
        if (_taken >= _files.size() || _files[_taken] != files) return std::nullopt;
        const size_t row = _taken++;
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                if (_left[row] == 0) return std::move(_fitted[row]);
            }
            // The caller takes the next free frame of any row, which may belong to a later one,
            // and looks at its own row again after each. When no frame is free but a worker still
            // holds one of this row, the loop ends and the wait below covers it.
            if (!fit_next()) break;
        }
        std::unique_lock lock(_mutex);
        _done.wait(lock, [&] { return _left[row] == 0; });
        // Once the count is 0 no worker writes to this row again, so its pictures can be moved
        // out.
        return std::move(_fitted[row]);
    }

private:
    // Fits the next frame nobody has taken up; false when none is left.
    bool fit_next()
    {
        // The atomic increment gives each index to one thread only. The counter may run past the
        // end, which simply means that no work is left.
        const size_t k = _next++;
        if (k >= _order.size()) return false;
        const auto [row, item] = _order[k];
        std::optional<QImage> fitted;
        // A null file leaves its slot empty but is still counted down below; otherwise take_next()
        // would wait for this row forever.
        if (const MediaFileInfoPtr& file = _files[row][item]) {
            try {
                fitted = fitted_first_frame(*file);
            } catch (...) {
                // Left to the GUI thread, which makes it again and reports a failure as before.
            }
        }
        // Only the storing is done under the lock, so the slow scaling runs in parallel. Slot and
        // count change together, so a reader that sees 0 also sees every picture of the row.
        std::lock_guard lock(_mutex);
        _fitted[row][item] = std::move(fitted);
        if (--_left[row] == 0) _done.notify_all();
        return true;
    }

    const std::vector<std::vector<MediaFileInfoPtr>> _files;
    std::vector<std::vector<std::optional<QImage>>> _fitted;
    std::vector<std::pair<size_t, size_t>> _order;  // (row, item) of every frame, rows in order
    std::vector<size_t> _left;                      // frames of each row still to fit
    std::atomic<size_t> _next{0};
    size_t _taken = 0;  // rows handed out, GUI thread only
    std::mutex _mutex;
    std::condition_variable _done;
    std::vector<std::thread> _threads;
};

namespace {

std::vector<MediaFileInfoPtr> files_of(const VectorSyncFileInfo& segments)
{
    std::vector<MediaFileInfoPtr> files;
    files.reserve(segments.size());
    // Null files are kept, so that position k here is segment k of the row and the list equals the
    // one _draw_line() builds to ask for its pictures.
    for (const SyncFileInfo& segment : segments) files.push_back(segment.fileInfo);
    return files;
}

}  // namespace

TracksComposition::TracksComposition(bool is_linear_mode) : QFrame(nullptr)
{
    setStyleSheet(QStringLiteral("\n        QScrollArea {\n            background: transparent;\n"
                                 "            border: none;\n        }\n        "));
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    left_scroll = new QScrollArea();
    left_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    left_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_list = new ButtonsListWidget(left_scroll);
    left_list->setFixedWidth(140);
    left_scroll->installEventFilter(this);
    left_scroll->setWidget(left_list);
    layout->addWidget(left_scroll, 0);

    layout->addWidget(new VerticalLine(), 0);

    scroll = new QScrollArea();
    scroll->installEventFilter(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("\n            QAbstractScrollArea {\n                border: none;\n"
                                         "                background: transparent;\n            }\n        "));
    scroll->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);

    track_frame = new TracksListWidget(scroll, 1, is_linear_mode);
    connect(track_frame, &TracksListWidget::offset_changed, this, &TracksComposition::on_offset_changed);
    scroll->setWidget(track_frame);
    track_frame->installEventFilter(this);

    // The two bars drive each other so that rows and controls scroll together. This does not loop,
    // because setValue() emits valueChanged only when the value really changes.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, left_scroll->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(left_scroll->verticalScrollBar(), &QScrollBar::valueChanged, scroll->verticalScrollBar(),
            &QScrollBar::setValue);
}

// Replaces both columns. The old rows go first, so a result without a usable length leaves the
// timeline empty; a length of 0.0004 s also counts as none, since it rounds to 0 ms. The duration
// is set before any row is added.
void TracksComposition::set_tracks(const SyncInfo& sync_info)
{
    left_list->clear();
    track_frame->clear();
    const qint64 duration = seconds_to_ms(sync_info.length);
    if (sync_info.length == 0 || duration <= 0) return;
    track_frame->set_duration(duration);
    std::vector<std::vector<MediaFileInfoPtr>> video_files;
    // Last track first, exactly as the drawing loop below runs: FirstFrames hands out rows only in
    // this order, and a row asked for out of turn would be fitted separately.
    for (auto i = static_cast<int>(sync_info.videoSyncTracks.size()) - 1; i >= 0; --i)
        video_files.push_back(files_of(sync_info.videoSyncTracks[i]));
    // The first frames of every video row are fitted ahead while the rows are built.
    FirstFrames frames(std::move(video_files));
    _first_frames = &frames;
    // _first_frames points at a local object, so it must be reset on every way out, exceptions
    // included. Being declared after `frames`, this guard is destroyed first, and the pointer
    // never outlives its target.
    struct Forget {
        FirstFrames*& frames;
        ~Forget() { frames = nullptr; }
    } forget{_first_frames};
    // Three video tracks are drawn from the top as 3, 2, 1, and the audio tracks follow below as
    // 1, 2 and so on.
    for (auto i = static_cast<int>(sync_info.videoSyncTracks.size()) - 1; i >= 0; --i)
        draw_line_with_track_items(sync_info.videoSyncTracks[i], i + 1, MediaType::Video);
    for (int i = 0; i < static_cast<int>(sync_info.audioSyncTracks.size()); ++i)
        draw_line_with_track_items(sync_info.audioSyncTracks[i], i + 1, MediaType::Audio);
    // With track_frame as the context object, Qt drops the call if the frame is destroyed within
    // the 50 ms.
    QTimer::singleShot(50, track_frame, [frame = track_frame] { frame->update(); });
}

// Gives a clip's start and length measured from the start of the reference clip, in seconds. With
// a reference from 10 to 30, a clip at 5 of length 10 loses its first 5 and gives {0, 5}; one at
// 25 of length 10 loses its last 5 and gives {15, 5}; one at 12 of length 3 lies inside and gives
// {2, 3}.
std::pair<double, double> TracksComposition::_calculate_location_info(const SyncFileInfo& source_file,
                                                                      const SyncFileInfo& info)
{
    const double r_start = source_file.startPos;
    const double r_end = source_file.startPos + source_file.length;
    double start = 0;
    double duration = 0;
    if (info.startPos <= r_start) {
        start = 0;
        duration = info.length - (r_start - info.startPos);
    } else if (info.startPos + info.length >= r_end) {
        start = info.startPos - r_start;
        duration = info.length - ((info.startPos + info.length) - r_end);
    } else {
        start = info.startPos - r_start;
        duration = info.length;
    }
    app_log::debug("{} start {} length {}", info.fileInfo ? info.fileInfo->sourceURL : std::string(), start, duration);
    return {start, duration};
}

// The timeline is as long as the reference clip, and the rows are placed relative to it.
// _first_frames is set only while set_tracks() runs, so each video row here has its pictures
// fitted when it is drawn.
void TracksComposition::draw_tracks_from_reference_av_file(const SyncFileInfo& reference_file,
                                                           const VectorSyncFileInfos& video_lines,
                                                           const VectorSyncFileInfos& audio_lines)
{
    left_list->clear();
    track_frame->clear();
    track_frame->set_duration(seconds_to_ms(reference_file.length));
    const auto relative = [&](const VectorSyncFileInfo& line) {
        QList<TrackLineItem> items;
        for (const SyncFileInfo& v : line) {
            const auto [start, duration] = _calculate_location_info(reference_file, v);
            items.append(TrackLineItem(v.fileInfo, start, duration, v.audioTrackId));
        }
        return items;
    };
    for (auto i = static_cast<int>(video_lines.size()) - 1; i >= 0; --i)
        draw_line_with_track_items(relative(video_lines[i]), i + 1, MediaType::Video);
    for (int i = 0; i < static_cast<int>(audio_lines.size()); ++i)
        draw_line_with_track_items(relative(audio_lines[i]), i + 1, MediaType::Audio);
}

void TracksComposition::clear()
{
    // Nothing left to show (every clip removed, or the sync result reset): the
    // rows of a long day go a slice at a time.
    track_frame->clear_in_slices();
    left_list->clear_in_slices();
}

void TracksComposition::scale_view(double factor) { track_frame->set_scale(factor); }

void TracksComposition::set_is_linear_mode(bool m) { track_frame->set_is_linear_mode(m); }

// Turns a position in a file into one on the timeline through the segment that plays it. For a
// 100,000 ms file with a segment from source-in 20,000, lasting 30,000 and placed at 5,000,
// progress 0.3 is source position 30,000 and moves the play-head to 15,000. A position that no
// segment of the file covers leaves the play-head where it is.
void TracksComposition::set_progress(const QString& file_path, double progress)
{
    if (!std::isfinite(progress)) return;
    for (const auto& line : track_frame->lines) {
        for (const TrackItemModel& item : line) {
            if (item.file_path != file_path) continue;
            const double source_position = item.source_duration * progress;
            // The end is exclusive, so where one segment ends and the next begins in the source,
            // the later one takes the position.
            if (item.source_in <= source_position && source_position < item.source_in + item.duration) {
                try {
                    track_frame->set_offset(source_position - item.source_in + item.offset);
                } catch (const std::invalid_argument& error) {
                    app_log::warn("play-head not moved: {}", error.what());
                }
                return;
            }
        }
    }
}

void TracksComposition::set_overall_progress(double progress)
{
    try {
        // For a 60,000 ms timeline, 0.25 gives 15,000 ms. A rejected offset is logged and does not
        // reach the caller as an exception.
        track_frame->set_offset(track_frame->duration() * progress);
    } catch (const std::invalid_argument& error) {
        app_log::warn("play-head not moved: {}", error.what());
    }
}

void TracksComposition::on_offset_changed(const FilesProgress& files_progress, double overall_progress)
{
    emit progress_changed(files_progress);
    emit overall_progress_changed(overall_progress);
}

bool TracksComposition::eventFilter(QObject* sender, QEvent* event)
{
    // Both columns take their minimum size from the room their host offers, so they are measured
    // again when the right area changes size. The event is only observed and still goes on to its
    // receiver.
    if (event->type() == QEvent::Resize && sender == scroll) {
        track_frame->update_size();
        left_list->update_size();
    }
    return QFrame::eventFilter(sender, event);
}

// Both overloads bring their input into the common Placed form, so that _draw_line() alone decides
// how a row is built.
void TracksComposition::draw_line_with_track_items(const VectorSyncFileInfo& track_items, int number,
                                                   MediaType media_type)
{
    QList<Placed> items;
    items.reserve(static_cast<qsizetype>(track_items.size()));
    for (const SyncFileInfo& s : track_items)
        items.append({s.fileInfo, s.startPos, s.length, s.sourceIn, text(s.segmentId), s.audioTrackId});
    _draw_line(items, number, media_type);
}

void TracksComposition::draw_line_with_track_items(const QList<TrackLineItem>& track_items, int number,
                                                   MediaType media_type)
{
    QList<Placed> items;
    for (const TrackLineItem& s : track_items) items.append({s.fileInfo, s.startPos, s.length, 0, {}, s.audioTrackId});
    _draw_line(items, number, media_type);
}

// Builds one row: its blocks, the channels for an audio row, then the line and its control. One
// line and one control are added even when no segment has a file, which keeps the two columns
// level.
void TracksComposition::_draw_line(const QList<Placed>& track_items, int number, MediaType media_type)
{
    QList<TrackItemModel> items;
    QStringList sources;
    ChannelList channels;  // by channel index: channels[i] stands for index i
    int channel_number = 1;
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;

    std::vector<std::optional<QImage>> pictures;
    if (media_type == MediaType::Video) {
        std::vector<MediaFileInfoPtr> files;
        for (const Placed& segment : track_items) files.push_back(segment.file_info);
        std::optional<std::vector<std::optional<QImage>>> fitted;
        if (_first_frames) fitted = _first_frames->take_next(files);
        // Without a prepared row, a pool for this row alone does the work. It is given the same
        // list it is then asked for, so value() always finds a result, and an empty row gives an
        // empty list.
        pictures = fitted ? std::move(*fitted) : FirstFrames({files}).take_next(files).value();
    }

    for (qsizetype k = 0; k < track_items.size(); ++k) {
        const Placed& segment = track_items[k];
        // The pictures have a slot for skipped segments too, which is why they are indexed by k
        // and not by the number of blocks made so far.
        if (!segment.file_info) continue;
        const MediaFileInfo& file = *segment.file_info;
        const QString path = text(file.sourceURL);
        QPixmap icon;
        if (media_type == MediaType::Video) {
            const std::optional<QImage>& fitted = pictures[static_cast<size_t>(k)];
            // An empty slot means a missing frame or a failed fitting. The second try here gives
            // the default picture for the first and lets the error of the second come out on the
            // GUI thread.
            icon = fitted ? block_picture(fitted) : _get_video_icon(file);
        }
        app_log::debug("{} start {} length {}", file.file, segment.start_pos, segment.length);
        items.append(TrackItemModel(text(file.file), seconds_to_ms(segment.length), seconds_to_ms(segment.start_pos),
                                    media_type, path, icon, segment.segment_id, seconds_to_ms(segment.source_in),
                                    seconds_to_ms(file.fileDuration)));
        sources.append(path);
        if (media_type != MediaType::Audio) continue;

        for (int t = 0; t < static_cast<int>(file.audioTracks.size()); ++t) {
            const AudioTrack& track = file.audioTracks[t];
            if (track.sourceTrackID != segment.audio_track_id) continue;
            for (int i = 0; i < track.channelCount; ++i) {
                // The row has one channel per index, shared by its files. If the first file has 2
                // channels and the next has 4, the second file joins channels 1 and 2 and creates
                // 3 and 4. As i rises by one and gaps are filled on the way, a new channel always
                // lands at position i.
                if (i < channels.size()) {
                    // A later file shares the row's channel i on its own track t.
                    channels[i]->append_owner(path, t);
                    continue;
                }
                const QString name =
                    i < static_cast<int>(file.channelNames.size()) ? text(file.channelNames[i]) : QString();
                // The masks are compared as channel numbers counted from 1, so index 0 matches the
                // value 1. A match mutes the channel from the start only if the setting asks for
                // it.
                const bool timecode = track.channelMuteMask == i + 1 ||
                                      std::find(track.channelMuteMaskExpand.begin(), track.channelMuteMaskExpand.end(),
                                                i + 1) != track.channelMuteMaskExpand.end();
                const bool muted = timecode && settings.mute_audio_timecode_enabled();
                auto channel = std::make_shared<Channel>(channel_number, 50, name, QStringList{path}, i, t, muted);
                connect(channel.get(), &Channel::volume_changed, this, &TracksComposition::on_volume_changed);
                channels.append(channel);
                ++channel_number;
            }
        }
    }

    // The line must exist before the control, because VideoButtons takes a pointer to it.
    TrackLine* track_line = track_frame->add_line(items);
    if (media_type == MediaType::Audio) {
        auto* buttons = new AudioButtons(number, channels, sources);
        connect(buttons, &AudioButtons::mute_clicked, this, &TracksComposition::on_mute_clicked);
        connect(buttons, &AudioButtons::solo_clicked, this, &TracksComposition::on_solo_clicked);
        left_list->add_item(buttons);
    } else {
        auto* buttons = new VideoButtons(number, track_line, sources);
        connect(buttons, &VideoButtons::visible_changed, this, &TracksComposition::on_visible_changed);
        connect(buttons, &VideoButtons::play_clicked, this, &TracksComposition::on_play_clicked);
        left_list->add_item(buttons);
    }
}

QPixmap TracksComposition::_get_video_icon(const MediaFileInfo& media_info)
{
    return block_picture(fitted_first_frame(media_info));
}

// Sets the solo or the mute flag on every track entry of each file. find() is used so that a file
// without options is skipped and gets no empty entry. A file with several segments in the row is
// listed more than once, which just writes the same value again.
void TracksComposition::_update_option(const QStringList& sources, Kind key, bool solo, bool value)
{
    for (const QString& path : sources) {
        TrackOptions& options = VantorWrapper::instance().track_options();
        if (key == Kind::Video) {
            auto it = options.video_tracks.find(path);
            if (it == options.video_tracks.end()) continue;
            for (VideoTrackOptions& entry : *it) (solo ? entry.solo : entry.mute) = value;
        } else {
            auto it = options.audio_tracks.find(path);
            if (it == options.audio_tracks.end()) continue;
            for (AudioTrackOptions& entry : *it) (solo ? entry.solo : entry.mute) = value;
        }
    }
}

void TracksComposition::on_visible_changed(const QStringList& sources, bool visible)
{
    // Visibility is stored as its opposite: a hidden row is a muted one.
    _update_option(sources, Kind::Video, false, !visible);
    VantorWrapper::instance().raise_track_options_changed();
}

void TracksComposition::on_play_clicked(const QStringList& sources, bool state)
{
    // For video rows the play button sets the solo flag.
    _update_option(sources, Kind::Video, true, state);
    VantorWrapper::instance().raise_track_options_changed();
}

void TracksComposition::on_mute_clicked(const QStringList& sources, bool muted)
{
    _update_option(sources, Kind::Audio, false, muted);
    VantorWrapper::instance().raise_track_options_changed();
}

void TracksComposition::on_solo_clicked(const QStringList& sources, bool soloed)
{
    _update_option(sources, Kind::Audio, true, soloed);
    VantorWrapper::instance().raise_track_options_changed();
}

// Writes the new volume to every file that shares the channel, as a fraction: 50 becomes 0.5.
// Owners and track ids are matched by position.
void TracksComposition::on_volume_changed(Channel* channel, int volume)
{
    const QStringList owners = channel->owners();
    const QList<int> tracks = channel->owner_track_ids();
    const int id = channel->id();
    for (qsizetype k = 0; k < owners.size(); ++k) {
        // The options are looked up again for each owner, so no reference or iterator is kept
        // across the change notice at the end of the pass. The notice goes out once per owner
        // updated, and not at all for those skipped.
        auto& audio_tracks = VantorWrapper::instance().track_options().audio_tracks;
        auto it = audio_tracks.find(owners[k]);
        if (it == audio_tracks.end()) continue;
        // Each owner on its own track; a track or channel it lacks skips that owner.
        const int t = k < tracks.size() ? tracks[k] : channel->track_id();
        if (t < 0 || t >= it->size()) continue;
        QList<ChannelVolume>& volumes = (*it)[t].channel_volumes;
        if (id < 0 || id >= volumes.size()) continue;
        volumes[id] = volume / 100.0;
        VantorWrapper::instance().raise_track_options_changed();
    }
}

}  // namespace clavory
