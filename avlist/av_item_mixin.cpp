/*
 * Turns a clip's record into the labels of its information block and into its group and sync
 * badges. The block is assembled from small text builders that read the record through info() at
 * the moment of the call, so labels already built keep their old text until someone sets it again.
 * Badge calls work in two steps: they first note the wanted state in members, then change the
 * label if it exists. Labels built after such calls therefore start out plain, and
 * restore_badges() has to run once they exist to replay the noted state.
 */
#include "avlist/av_item_mixin.h"

#include <cmath>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "avlist/float_text.h"
#include "avlist/info_status.h"
#include "common/managers/group_manager.h"
#include "common/utils/platform.h"
#include "common/utils/text_format.h"
#include "common/vantor_wrapper.h"
#include "components/dot.h"

namespace clavory {

namespace {

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// A label whose text is shown as it is, never as rich text.
QLabel* plain_label(const QString& text, const char* object_name)
{
    auto* label = new QLabel(text);
    // Left to detect the format itself, QLabel would take a clip name such as "<b>a</b>.mov" for
    // markup and drop the tags from view.
    label->setTextFormat(Qt::PlainText);
    // The object name is what style sheet selectors such as #title match, so renaming one here
    // changes the label's looks.
    label->setObjectName(QLatin1String(object_name));
    return label;
}

}  // namespace

// A null record is replaced by an empty one, which lets info() dereference the pointer without a
// check everywhere else. The path and sort key are taken once here and do not follow a later
// change of sourceURL.
AVItemMixin::AVItemMixin(MediaFileInfoPtr media_info, QWidget* parent)
    : QWidget(parent), _media_info(media_info ? std::move(media_info) : std::make_shared<MediaFileInfo>())
{
    _filepath = text_of(_media_info->sourceURL);
    _sort_key = sort_key_of(_filepath);
}

// Code points order characters beyond the 16-bit range after all others, whereas comparing
// QString's UTF-16 units would put their surrogates before U+E000 to U+FFFF. Keys compare properly
// only with keys made by this same function.
std::u32string AVItemMixin::sort_key_of(const QString& filepath) { return filepath.toLower().toStdU32String(); }

QVBoxLayout* AVItemMixin::av_info_box(bool list_mode)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(0);

    auto* filename = plain_label(text_of(info().file), "filename");
    if (list_mode) {
        const int width = is_macos() ? 200 : 260;
        // Eliding in the middle keeps both the start of the name and its extension readable.
        filename->setText(filename->fontMetrics().elidedText(filename->text(), Qt::ElideMiddle, width));
    }
    layout->addWidget(filename);
    layout->addSpacing(2);

    // The order is fixed: the code below relies on index 0 being the File-TC row and index 1 the
    // Audio-TC row.
    InfoRow rows[] = {av_file_tc_data(), av_audio_tc_data(), av_video_data(), av_audio_data()};
    // With both timecodes found, only the preferred one keeps the Success dot. If
    // isPreferenceAudioTC is true, File-TC turns Pending and Audio-TC stays Success; if false, the
    // reverse. With one timecode missing, its row stays Failed and the preference changes nothing.
    if (rows[0].status == InfoStatus::Success && rows[1].status == InfoStatus::Success) {
        if (info().isPreferenceAudioTC) {
            rows[0].status = InfoStatus::Pending;
        } else {
            rows[1].status = InfoStatus::Pending;
        }
    }

    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        auto* dot = new Dot(QColor(status_color(rows[i].status)), 7);
        auto* title = plain_label(rows[i].title + QStringLiteral(": "), "title");
        auto* content = plain_label(rows[i].content, "desc");
        // The two timecode rows are remembered so their text and dot can be changed later without
        // rebuilding the block. A second call of av_info_box() points these members at the new
        // widgets, and the earlier ones are no longer reachable through them.
        if (i == 0) {
            file_tc_content_label = content;
            file_tc_dot = dot;
        } else if (i == 1) {
            audio_tc_content_label = content;
            audio_tc_dot = dot;
        }
        row->addWidget(dot);
        row->addSpacing(5);
        row->addWidget(title);
        row->addWidget(content);
        row->addStretch(1);
        layout->addLayout(row);
        layout->addSpacing(3);
    }
    layout->addSpacing(3);
    layout->addWidget(av_basic_info());
    layout->addStretch(1);
    return layout;
}

QLabel* AVItemMixin::av_basic_info() const
{
    const auto bytes = info().fileSize;
    // The size is unsigned, so it is capped at the largest qint64 before the cast; a larger value
    // would otherwise come out negative.
    const QString size = formatted_file_size(
        static_cast<qint64>(std::min<uint64_t>(bytes, static_cast<uint64_t>(std::numeric_limits<qint64>::max()))));
    // The duration is counted at the rate sdk().fps() returns, not at the clip's own frame rate.
    QString duration = text_of(info().getDurationTimecodeString(static_cast<float>(sdk().fps())));
    if (duration.isEmpty()) duration = QStringLiteral("--:--:--:--");
    const QString date = convert_utc_to_local(text_of(info().originalCreationDate));

    QString text = size + QStringLiteral(" | Duration ") + duration + QStringLiteral(" | ") + date;
    // A clip made of several files gets its count in front, as in "3 files " followed by the size;
    // a count of 0 adds nothing.
    if (info().r3dFileListCount > 0) text = QString::number(info().r3dFileListCount) + QStringLiteral(" files ") + text;
    return plain_label(text, "size");
}

InfoRow AVItemMixin::av_video_data() const
{
    if (info().videoTracks.empty()) return {InfoStatus::Failed, QStringLiteral("Video"), QStringLiteral("No Video found")};
    const VideoTrack& track = info().videoTracks.front();
    // Width and height fall back separately: a display width of 1920 with a display height of 0
    // and a video height of 1080 gives 1920x1080.
    const int width = track.displayWidth != 0 ? track.displayWidth : track.videoWidth;
    const int height = track.displayHeight != 0 ? track.displayHeight : track.videoHeight;
    return {InfoStatus::Success, QStringLiteral("Video"),
            text_of(track.codecName) + QLatin1Char(',') + QString::number(width) + QLatin1Char('x') +
                QString::number(height) + QLatin1Char(',') + QString::number(track.frameRate, 'f', 2) +
                QStringLiteral("fps")};
}

InfoRow AVItemMixin::av_audio_data() const
{
    const AudioTrack* track = first_audio_track();
    if (!track) return {InfoStatus::Failed, QStringLiteral("Audio"), QStringLiteral("No Audio found")};
    return {InfoStatus::Success, QStringLiteral("Audio"),
            text_of(track->codecName) + QLatin1Char(',') + QString::number(track->channelCount) +
                QStringLiteral("CH,") + QString::number(track->bitDepth) + QStringLiteral("bit,") +
                QString::number(track->sampleRate) + QStringLiteral("HZ")};
}

InfoRow AVItemMixin::av_file_tc_data() const
{
    return {has_file_tc() ? InfoStatus::Success : InfoStatus::Failed, QStringLiteral("File-TC"), file_tc_content()};
}

InfoRow AVItemMixin::av_audio_tc_data() const
{
    return {has_audio_tc() ? InfoStatus::Success : InfoStatus::Failed, QStringLiteral("Audio-TC"),
            audio_tc_content()};
}

// Joins timecode, drop-frame mark, rate and channel note. A drop-frame clip reads like
// "01:00:00;00 DF (29.97fps) on channel 1"; without the mark, the bracket follows the timecode
// directly. A linked clip says " linked" and names no channel, even if it has an audio track.
QString AVItemMixin::audio_tc_content() const
{
    const double fps = info().timeCode.audioTcFPS;
    const double seconds = info().getOffsetAudioTimecodeDouble();
    QString channel;
    if (info().isLinked) {
        channel = QStringLiteral(" linked");
    } else if (const AudioTrack* track = first_audio_track(); track && has_audio_tc()) {
        // A clip with an audio timecode but no audio track names no channel.
        channel = QStringLiteral(" on channel ") + QString::number(track->channelMuteMask);
    }
    const QString rate = fps != 0 ? format_fps(fps) : QStringLiteral("fps not set");
    const QString df = info().timeCode.isDFAudioTC ? QStringLiteral(" DF ") : QString();
    if (!has_audio_tc()) return QStringLiteral("No Audio-Timecode found");
    return formatted_timecode(seconds, fps) + df + QLatin1Char('(') + rate + QLatin1Char(')') + channel;
}

QString AVItemMixin::format_fps(std::optional<double> fps)
{
    if (!fps || *fps == 0 || !std::isfinite(*fps)) return QStringLiteral("fps not set");
    // Rounding comes before truncation, so 29.999 becomes 30.0 and is shown as "30.00fps". 23.976
    // becomes 23.98, whose whole part 23 is not listed, and is shown as "23.98fps".
    const double rounded = round_to_decimals(*fps, 2);
    const double whole = std::trunc(rounded);
    if (whole == 24 || whole == 25 || whole == 30 || whole == 50 || whole == 60) {
        return QString::number(static_cast<int>(whole)) + QStringLiteral(".00fps");
    }
    return shortest_float_text(rounded) + QStringLiteral("fps");
}

QString AVItemMixin::file_tc_content() const
{
    const double fps = info().timeCode.fileTcFPS;
    if (!has_file_tc()) return QStringLiteral("No File-Timecode found");
    QString tc = text_of(info().getOffsetTimecodeString(DoubleTimecodeMode::FileTC));
    // From 100 frames per second on, frame numbers can need three digits, so the last field is
    // padded to keep the width steady: "01:00:00:05" becomes "01:00:00:005".
    if (round_half_even(fps) >= 100) {
        // A timecode with a semicolon is split at its last semicolon, any other at its last colon.
        // If neither occurs, the text stays as it is.
        const QChar separator = tc.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(':');
        const qsizetype at = tc.lastIndexOf(separator);
        if (at >= 0) tc = tc.left(at + 1) + tc.mid(at + 1).rightJustified(3, QLatin1Char('0'));
    }
    const QString df = info().timeCode.isDF ? QStringLiteral(" DF ") : QString();
    // Unlike format_fps(), this prints two decimals for any rate that is set, so 48 reads
    // "48.00fps" here and "48.0fps" in the Audio-TC row.
    const QString rate = fps != 0 ? QString::number(fps, 'f', 2) + QStringLiteral("fps") : QStringLiteral("fps not set");
    return tc + df + QLatin1Char('(') + rate + QLatin1Char(')');
}

QHBoxLayout* AVItemMixin::group_box()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(5, 5, 0, 0);
    const int id = info().groupID;
    // The label gets its parent at once because it may be made visible a few lines below, and Qt
    // opens a visible widget without a parent as a window of its own.
    group = new QLabel(QString::number(id), this);
    group->setObjectName(QStringLiteral("group"));
    group->setFixedSize(20, 20);
    group->setAlignment(Qt::AlignCenter);
    group->setVisible(id > 0);
    layout->addWidget(group);
    layout->addStretch(1);
    // Ids of 0 or less mean no group, so the group's colours are looked up only for a positive id.
    if (id > 0) {
        const auto model = GroupManager::instance().group(id);
        group->setStyleSheet(QStringLiteral("background-color: ") + model->color() + QStringLiteral("; color: ") +
                             model->text_color() + QLatin1Char(';'));
    }
    return layout;
}

// Does nothing when offset_label() returns null, so callers need not tell list rows from tiles.
void AVItemMixin::show_offset_text(const QString& text)
{
    if (QLabel* label = offset_label()) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

// Call this after the labels are built and placed in their parent. update_group() and hide_group()
// store the same state again, so repeated calls are harmless. The group part runs before the early
// return because a group badge may exist without a sync label. An unset _sync_visible leaves the
// label's visibility as built.
void AVItemMixin::restore_badges()
{
    if (_group_badge == GroupBadge::Updated) update_group();
    if (_group_badge == GroupBadge::Hidden) hide_group();
    if (!sync_status_label) return;
    if (_sync_ribbon) set_sync_ribbon();
    if (_sync_visible) sync_status_label->setVisible(*_sync_visible);
}

void AVItemMixin::update_group()
{
    // Stored before the null check, so that a call made before the badge exists is not lost. It
    // also replaces an earlier Hidden state.
    _group_badge = GroupBadge::Updated;
    if (!group) return;
    const int id = info().groupID;
    group->setText(QString::number(id));
    group->setVisible(id > 0);
    // Three digits must fit the 20 pixel square: group 99 is drawn at 14 pixels, group 100 at 8.
    const int font_size = id >= 100 ? 8 : 14;
    if (id > 0) {
        const auto model = GroupManager::instance().group(id);
        group->setStyleSheet(QStringLiteral("font-size: ") + QString::number(font_size) +
                             QStringLiteral("px; background-color: ") + model->color() + QStringLiteral("; color: ") +
                             model->text_color() + QLatin1Char(';'));
    }
}

// Hides the badge without touching the clip's group number; the next update_group() shows it again
// if that number is positive.
void AVItemMixin::hide_group()
{
    _group_badge = GroupBadge::Hidden;
    if (group) group->setVisible(false);
}

bool AVItemMixin::has_file_tc() const { return info().getExactTime(DoubleTimecodeMode::FileTC, false).has_value(); }

// Tests for presence only, so a timecode of "00:00:00:00" counts as found.
bool AVItemMixin::has_audio_tc() const { return !info().timeCode.audioTC.empty(); }

QString AVItemMixin::audio_tc() const { return text_of(info().timeCode.audioTC); }

// The pointer leads into the record's own track list, so use it at once and do not keep it across
// a change to that list.
const AudioTrack* AVItemMixin::first_audio_track() const
{
    return info().audioTracks.empty() ? nullptr : &info().audioTracks.front();
}

QHBoxLayout* AVItemMixin::sync_status_box()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    // The label has no parent until the returned layout is set on a widget, so it must not be
    // shown before then.
    sync_status_label = new QLabel;
    sync_status_label->setObjectName(QStringLiteral("sync-status"));
    layout->addStretch(1);
    layout->addWidget(sync_status_label);
    return layout;
}

void AVItemMixin::update_sync_status()
{
    _sync_ribbon = true;
    // The visibility is fixed at this call, and restore_badges() reuses it without asking again.
    // The picture is not stored: it is chosen from isSync whenever the ribbon is set.
    _sync_visible = sdk().signal_visible();
    if (!sync_status_label) return;
    set_sync_ribbon();
    sync_status_label->setVisible(*_sync_visible);
}

// Needs an existing sync_status_label; both callers check for it first.
void AVItemMixin::set_sync_ribbon()
{
    // Read and scaled once: a sync sets the ribbon of every clip.
    static const auto ribbon = [](const char* resource) {
        const QPixmap picture(QString::fromLatin1(resource));
        // The height follows the width of 48 in proportion. A picture that could not be read is
        // passed on empty, leaving the label without a ribbon.
        return picture.isNull() ? picture : picture.scaledToWidth(48, Qt::SmoothTransformation);
    };
    // Kept to the end of the program, past the application's own end.
    static const auto* succeeded = new QPixmap(ribbon(":/images/sync_succeed_n.png"));
    static const auto* failed = new QPixmap(ribbon(":/images/sync_fail_n.png"));
    sync_status_label->setPixmap(info().isSync ? *succeeded : *failed);
}

// Changes visibility only: if no ribbon has been set yet, the label is shown empty.
void AVItemMixin::show_sync_status()
{
    _sync_visible = true;
    if (sync_status_label) sync_status_label->setVisible(true);
}

void AVItemMixin::hide_sync_status()
{
    // Noted even without a label, so that one built later starts hidden after restore_badges().
    // The ribbon picture is kept for the next show_sync_status().
    _sync_visible = false;
    if (sync_status_label) sync_status_label->setVisible(false);
}

}  // namespace clavory
