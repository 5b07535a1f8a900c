/*
 * Builds a window that lists one clip's record as text. show_dialog either creates the window or
 * hands the new record to the open one; in both cases set_media_info drops the old contents and
 * builds title bar, scroll area and sections afresh. Apart from the XML text, a section comes from
 * two functions: one turns the record into rows, the other wraps the rows in a widget, or gives
 * null where a section can be left out. Mouse events of the title bar come back through
 * eventFilter to drag the window, and closeEvent ends its life.
 */
#include "avlist/info_dialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "avlist/float_text.h"
#include "avlist/info_item_widget.h"
#include "avlist/title_widget.h"
#include "common/utils/platform.h"

namespace clavory {

// Goes null by itself when the dialog is deleted without a close, for example along with its
// parent window, so show_dialog never meets a dangling pointer.
QPointer<InfoDialog> InfoDialog::_instance;

namespace {

QString text_of(const std::string& text) { return QString::fromStdString(text); }
// Widening keeps the float's exact value, so a float set to 0.1 is passed on as about
// 0.10000000149.
QString float_of(float value) { return shortest_float_text(static_cast<double>(value)); }

// Halving that rounds toward minus infinity.
int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

InfoDialog::InfoDialog(const MediaFileInfoPtr& media_info, QWidget* parent) : I18nWidget<QDialog>(parent)
{
    // The size has to be fixed before set_media_info runs, because the title bar places its parts
    // by width(). _layout must exist by then too, as it receives the contents.
    setFixedSize(600, 600);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Lets the rounded corners of #root show; otherwise the window would fill them with its own
    // background.
    setAttribute(Qt::WA_TranslucentBackground, true);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    set_media_info(media_info);
    _retranslate_ui();
    _left_top = frameGeometry().topLeft();
}

// The parent counts only when a window is built; a later request leaves the open window with its
// first owner. show() returns at once, so the caller goes on while the window is open.
void InfoDialog::show_dialog(const MediaFileInfoPtr& media_info, QWidget* parent)
{
    if (!_instance) {
        _instance = new InfoDialog(media_info, parent);
        _instance->show();
        return;
    }
    _instance->set_media_info(media_info);
}

InfoDialog* InfoDialog::instance() { return _instance.data(); }

// Replaces the whole contents rather than updating labels, because the number of sections and rows
// depends on the clip. The record is read only during this call: the widgets get text built from
// it.
void InfoDialog::set_media_info(const MediaFileInfoPtr& media_info)
{
    // A null record is shown as a default one, so the code below can read its fields without
    // checks.
    static const MediaFileInfo empty_record;
    const MediaFileInfo& info = media_info ? *media_info : empty_record;

    // The old contents are hidden at once so that they don't show beside the new ones, and freed
    // later from the event loop, as the call may come from a handler of a widget inside them. The
    // member pointers are all set anew below, so none is left pointing into the old tree.
    if (_root) {
        _layout->removeWidget(_root);
        _root->hide();
        _root->deleteLater();
    }
    _root = new QFrame(this);
    _layout->addWidget(_root);
    _root->setObjectName(QStringLiteral("root"));
    _root->resize(600, 600);
    auto* root_layout = new QVBoxLayout(_root);
    root_layout->setContentsMargins(0, 0, 0, 25);
    root_layout->setSpacing(0);

    _title_bar = _title_bar_widget();
    root_layout->addWidget(_title_bar);

    _scroll_area = new QScrollArea;
    // The content takes the width of the viewport, and with the horizontal bar off, anything wider
    // is cut rather than scrolled to.
    _scroll_area->setWidgetResizable(true);
    _scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root_layout->addWidget(_scroll_area);

    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("scrollContent"));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
    // The order of these calls is the order of the sections on screen. A null section adds
    // nothing, not even an empty gap.
    _add_if_not_null(content_layout, _genral_list_widget(_general_properties(info)));
    _add_if_not_null(content_layout, _video_track_widget(info));
    _add_if_not_null(content_layout, _audio_tracks_widget(info));
    _add_if_not_null(content_layout, _timecode_widget(info));
    _add_if_not_null(content_layout, _used_metadata_widget(info));
    _add_if_not_null(content_layout, _origin_file_metadata_widget(info));
    _add_if_not_null(content_layout, _xml_metadata_widget(info));
    _scroll_area->setWidget(content);

    _set_style_sheet();
    // Puts the translated title in place of the fixed text the new label was made with.
    _retranslate_ui();
    style()->polish(this);
}

QFrame* InfoDialog::_title_bar_widget()
{
    auto* bar = new QFrame;
    bar->setFixedHeight(40);
    bar->setObjectName(QStringLiteral("titleBarRoot"));
    bar->setStyleSheet(QStringLiteral(
        "#titleBarRoot { background-color: rgba(47, 47, 47, 1); border-radius: 8px; }"
        "QLabel { font-size: 18px; color: rgba(255, 255, 255, 1); text-align: center; font-weight: 900; "
        "background: transparent; }"
        // The glyph alone: no bevel behind it, no focus frame around it.
        "QPushButton { image: url(:/images/sync_files_more_off.png); background: transparent; border: none; "
        "outline: none; }"));

    // Squares off the lower corners of the bar. The bar is 40 high with a radius of 8 all round;
    // this strip covers y 32 to 40 in the same colour, so only the top corners stay round. It is
    // made before the label and the button, which therefore lie above it.
    auto* border_hide = new QFrame(bar);
    border_hide->setGeometry(0, 32, width(), 8);
    border_hide->setStyleSheet(QStringLiteral("background-color: rgba(47, 47, 47, 1); "));

    auto* layout = new QHBoxLayout(bar);
    _title_label = new QLabel(QStringLiteral("Show Info"));
    _title_label->setTextFormat(Qt::PlainText);
    layout->addWidget(_title_label, 0, Qt::AlignCenter);

    auto* close_button = new QPushButton(bar);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    close_button->setFixedSize(30, 30);
    // On macOS the button sits 15 from the left edge; elsewhere it starts at 600 - 45 = 555 and,
    // being 30 wide, ends 15 from the right edge. The 5 centres it in the height of 40.
    close_button->move(is_macos() ? QPoint(15, 5) : QPoint(width() - 45, 5));

    // Presses on the title label reach the bar too, since a plain QLabel ignores them. The close
    // button keeps its own, so pressing it starts no drag.
    bar->installEventFilter(this);
    return bar;
}

void InfoDialog::_set_style_sheet()
{
    // The names and the "style" property used here must match those set on the widgets; a widget
    // without them silently loses its look.
    setStyleSheet(QStringLiteral(
        "#root { background: rgba(38, 38, 38, 0.98); border-radius: 8px; }"
        "#scrollContent { border: none; }"
        ".QLabel[style=\"title\"] { color: rgba(255, 255, 255, 1); font-weight: 900; font-size: 16px; }"
        "QLabel[style=\"content\"] { color: rgba(153, 152, 147, 1); font-size: 16px; line-height: 23px; }"
        "QScrollArea { background: rgba(38, 38, 38, 0.98); border: none; margin: 5px; }"));
}

void InfoDialog::_retranslate_ui()
{
    // There is no label before the first set_media_info has built the title bar.
    if (_title_label) _title_label->setText(translate("files_edit_show_info"));
}

// QDialog's own reject, which Escape calls, only hides the dialog and sends no close event. Going
// through close() makes closeEvent run, so the window is freed that way as well.
void InfoDialog::reject() { close(); }

void InfoDialog::closeEvent(QCloseEvent* event)
{
    // Cleared now and not left to the QPointer, which stays set until deleteLater takes effect; a
    // request in between would fill a window about to vanish. The test leaves the pointer alone
    // when this dialog was not made by show_dialog.
    if (_instance == this) _instance = nullptr;
    // The base closeEvent is not called: it would call reject(), which leads back to close().
    event->accept();
    deleteLater();
}

// Centres the window over its owner on showing only, so a window the user has dragged keeps its
// place when another clip is loaded. An owner of 1280 x 800 gives the offset (340, 100). For an
// owner 501 wide, floor_half(-99) is -50, where plain division would give -49.
void InfoDialog::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        const int x = floor_half(owner->width() - width());
        const int y = floor_half(owner->height() - height());
        move(owner->mapToGlobal(QPoint(x, y)));
    }
    if (_scroll_area) {
        QScrollBar* bar = _scroll_area->verticalScrollBar();
        bar->resize(bar->width(), floor_half(_scroll_area->height()));
        bar->move(bar->x(), floor_half(_scroll_area->height() - bar->height()));
    }
    QDialog::showEvent(event);
}

// Moves the window with the mouse while the left button is held on the title bar. Events are only
// watched: they go on to the base class and the bar.
bool InfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _title_bar) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            _drag = true;
            _pos = static_cast<QMouseEvent*>(event)->globalPosition();
            _left_top = frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            _drag = false;
        } else if (event->type() == QEvent::MouseMove && _drag) {
            // The distance is taken from the press, not from the last move, so rounding can't add
            // up. With the window at (200, 100), a press at (500, 300) and the mouse now at (530,
            // 290), it goes to (230, 90).
            const QPointF moved = static_cast<QMouseEvent*>(event)->globalPosition() - _pos;
            move((QPointF(_left_top) + moved).toPoint());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InfoDialog::_add_if_not_null(QLayout* layout, QWidget* widget)
{
    if (widget) layout->addWidget(widget);
}

QStringList InfoDialog::_general_properties(const MediaFileInfo& info)
{
    // A type other than Movie is written as Audio.
    const QString type = info.fileType == MediaFileType::Movie ? QStringLiteral("MediaFileType.Movie")
                                                               : QStringLiteral("MediaFileType.Audio");
    return {
        QStringLiteral("File = ") + text_of(info.file),
        QStringLiteral("FileCreationDate = ") + text_of(info.fileCreationDate),
        QStringLiteral("OriginalCreationDate = ") + text_of(info.originalCreationDate),
        QStringLiteral("FileSize = ") + QString::number(info.fileSize),
        QStringLiteral("FileDuration = ") + shortest_float_text(info.fileDuration),
        QStringLiteral("FileType = ") + type,
        QStringLiteral("FileUTI = ") + text_of(info.fileUTI),
        QStringLiteral("FileTypeDescription = ") + text_of(info.fileTypeDescription),
        QStringLiteral("FileContainerType = ") + text_of(info.fileContainerType),
        QStringLiteral("OffsetTime = ") + QString::number(info.offsetTime),
        QStringLiteral("FrameRate = ") + float_of(info.frameRate),
        QStringLiteral("UniqueDeviceID = ") + text_of(info.uniqueDeviceID),
        QStringLiteral("sourceURL = ") + text_of(info.sourceURL),
        QStringLiteral("mediaURL = ") + text_of(info.sourceURL),
    };
}

// The tracks follow each other in one flat list of 8 rows each, so two tracks give 16 rows; a new
// track is recognised by its TrackNumber row.
QStringList InfoDialog::_video_track_properties(const MediaFileInfo& info)
{
    QStringList rows;
    for (const VideoTrack& track : info.videoTracks) {
        rows << QStringLiteral("TrackNumber = ") + QString::number(track.trackNumber)
             << QStringLiteral("SourceTrackID = ") + QString::number(track.sourceTrackID)
             << QStringLiteral("MediaTrackID = ") + QString::number(track.mediaTrackID)
             << QStringLiteral("CodecName = ") + text_of(track.codecName)
             << QStringLiteral("FourCC = ") + text_of(track.fourCC)
             << QStringLiteral("VideoWidth = ") + QString::number(track.videoWidth)
             << QStringLiteral("VideoHeight = ") + QString::number(track.videoHeight)
             << QStringLiteral("FrameRate = ") + float_of(track.frameRate);
    }
    return rows;
}

// Built like the video rows, with 9 rows per track.
QStringList InfoDialog::_audio_track_properties(const MediaFileInfo& info)
{
    QStringList rows;
    for (const AudioTrack& track : info.audioTracks) {
        rows << QStringLiteral("TrackNumber = ") + QString::number(track.trackNumber)
             << QStringLiteral("SourceTrackID = ") + QString::number(track.sourceTrackID)
             << QStringLiteral("MediaTrackID = ") + QString::number(track.mediaTrackID)
             << QStringLiteral("CodecName = ") + text_of(track.codecName)
             << QStringLiteral("FourCC = ") + text_of(track.fourCC)
             << QStringLiteral("ChannelCount = ") + QString::number(track.channelCount)
             << QStringLiteral("SampleRate = ") + QString::number(track.sampleRate)
             << QStringLiteral("BitDepth = ") + QString::number(track.bitDepth)
             << QStringLiteral("ChannelMuteMask = ") + QString::number(track.channelMuteMask);
    }
    return rows;
}

// Gives six rows whatever the clip holds; a missing text leaves nothing after the equals sign.
QStringList InfoDialog::_timecode_properties(const MediaFileInfo& info)
{
    const TimeCode& tc = info.timeCode;
    return {
        QStringLiteral("FileTC = ") + text_of(tc.fileTC),       QStringLiteral("FileUbits = ") + text_of(tc.fileUbits),
        QStringLiteral("FileTCFPS = ") + float_of(tc.fileTcFPS), QStringLiteral("AudioTC = ") + text_of(tc.audioTC),
        QStringLiteral("AudioUbits = ") + text_of(tc.audioUbits), QStringLiteral("AudioTCFPS = ") + float_of(tc.audioTcFPS),
    };
}

QStringList InfoDialog::_used_metadata_properties(const MediaFileInfo& info)
{
    return {
        QStringLiteral("Reel/Tape = ") + text_of(info.reelOrTape),
        QStringLiteral("Manufacturer = ") + text_of(info.manufacturer),
        QStringLiteral("ModelName = ") + text_of(info.modelName),
        QStringLiteral("SerialNumber = ") + text_of(info.serialNumber),
        QStringLiteral("Scene = ") + text_of(info.scene),
        QStringLiteral("Take = ") + text_of(info.take),
    };
}

QStringList InfoDialog::_origin_file_metadata_properties(const MediaFileInfo& info)
{
    QStringList rows;
    // One row per entry, in the order the container yields them; the keys come from the clip and
    // are shown as they are.
    for (const auto& [key, value] : info.mateData) rows << text_of(key) + QStringLiteral(" = ") + text_of(value);
    return rows;
}

QWidget* InfoDialog::_genral_list_widget(const QStringList& items)
{
    return items.isEmpty() ? nullptr : new InfoItemWidget(QStringLiteral("General"), items);
}

QWidget* InfoDialog::_video_track_widget(const MediaFileInfo& info)
{
    return info.videoTracks.empty() ? nullptr
                                    : new InfoItemWidget(QStringLiteral("Video Tracks"), _video_track_properties(info));
}

QWidget* InfoDialog::_audio_tracks_widget(const MediaFileInfo& info)
{
    return info.audioTracks.empty() ? nullptr
                                    : new InfoItemWidget(QStringLiteral("Audio Tracks"), _audio_track_properties(info));
}

// Unlike the track sections this one is never left out, so a clip without timecode still shows the
// empty rows.
QWidget* InfoDialog::_timecode_widget(const MediaFileInfo& info)
{
    return new InfoItemWidget(QStringLiteral("Timecode"), _timecode_properties(info));
}

QWidget* InfoDialog::_used_metadata_widget(const MediaFileInfo& info)
{
    const QStringList rows = _used_metadata_properties(info);
    return rows.isEmpty() ? nullptr : new InfoItemWidget(QStringLiteral("Used Metadata"), rows);
}

QWidget* InfoDialog::_origin_file_metadata_widget(const MediaFileInfo& info)
{
    return info.mateData.empty()
               ? nullptr
               : new InfoItemWidget(QStringLiteral("Origin File Metadata"), _origin_file_metadata_properties(info));
}

// The XML is one long text and not a list of rows, so it gets a label of its own; margins and
// spacing repeat those of InfoItemWidget to keep the sections aligned.
QWidget* InfoDialog::_xml_metadata_widget(const MediaFileInfo& info)
{
    if (info.xmlMateData.empty()) return nullptr;
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(30, 40, 40, 0);
    layout->setSpacing(15);
    layout->addWidget(new TitleWidget(QStringLiteral("Xml Metadata")));
    auto* label = new QLabel(text_of(info.xmlMateData));
    // Without this QLabel might take the tags for rich text and hide them.
    label->setTextFormat(Qt::PlainText);
    // The side margins leave 600 - 30 - 40 = 530 of the window; 520 stays within that, and
    // wrapping keeps long lines from being cut.
    label->setMaximumWidth(520);
    label->setWordWrap(true);
    label->setProperty("style", QStringLiteral("content"));
    layout->addWidget(label);
    return widget;
}

}  // namespace clavory
