/*
 * Builds one row's widgets from the shared media record, and can drop and rebuild them while the
 * row object lives on. Requests for the offset text and the conflict badge are stored in the row
 * first and then applied to the widgets, if there are any. ensure_built() makes the widgets and
 * replays the stored values; release() deletes the widgets and leaves those values alone. The
 * timecode methods re-read the record on each call and skip labels and dots that do not exist.
 */
#include "avlist/av_list_item.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "avlist/clip_thumbnail.h"
#include "avlist/info_status.h"
#include "common/utils/style_sheet.h"
#include "components/dot.h"
#include "components/notices/text_tooltip.h"

namespace clavory {

// Delegates to the deferred constructor and builds at once, so both kinds of row go through the
// same building code.
AVListItem::AVListItem(const QString& filepath, MediaFileInfoPtr media_info)
    : AVListItem(filepath, std::move(media_info), Deferred{})
{
    ensure_built();
}

AVListItem::AVListItem(const QString& filepath, MediaFileInfoPtr media_info, Deferred)
    : I18nWidget<AVItemMixin>(std::move(media_info), nullptr)
{
    Q_UNUSED(filepath);  // the record's sourceURL, which the base keeps
    setContentsMargins(12, 10, 0, 0);
    setAttribute(Qt::WA_StyledBackground);
}

void AVListItem::ensure_built()
{
    if (_built) return;
    _built = true;
    // Built before it joins the list (the list places a row once it is
    // built): its widgets then count in its size hint before they are first
    // shown, and none of them walks the window's focus chain as it joins the row.
    Q_ASSERT_X(!parentWidget(), "AVListItem::ensure_built", "a row is built before it joins a window");
    setup();
    restore_badges();
    // Calls the base version directly, as the text is already stored. An empty text means there is
    // nothing to replay.
    if (!_offset_text.isEmpty()) AVItemMixin::show_offset_text(_offset_text);
    // Unset means that neither show nor hide was ever asked for, so the new label keeps the state
    // setup() gave it. Otherwise the last request is repeated.
    if (_conflict_shown) {
        if (*_conflict_shown) {
            show_conflict_status();
        } else {
            hide_conflict_status();
        }
    }
}

void AVListItem::release()
{
    if (!_built) return;
    _built = false;
    // Deleting a layout deletes its nested layouts but not the widgets in them, so those are
    // deleted next as direct children of the row. Widgets further down, such as the offset label
    // inside the thumbnail, go with their parents.
    delete layout();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Cleared because the show and hide calls test these pointers to learn whether there is a
    // widget to change.
    thumbnail = nullptr;
    conflict_label = nullptr;
    _offset_label = nullptr;
}

void AVListItem::show_offset_text(const QString& text)
{
    // Stored even when the row has no widgets, so ensure_built() can show it later.
    _offset_text = text;
    AVItemMixin::show_offset_text(text);
}

void AVListItem::setup()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(av_box());
    layout->addLayout(sync_status_and_conflict_box());
    // The widgets placed in the nested layouts have no parent until this call makes them children
    // of the row. release() depends on that to find them.
    setLayout(layout);
    setup_style_sheet();
}

// The view's own "list.qss" reaches the item: a sheet per item would be parsed
// and applied for every clip of an import.
void AVListItem::setup_style_sheet() {}

QHBoxLayout* AVListItem::av_box()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    layout->addWidget(av_image());
    layout->addSpacing(10);
    layout->addLayout(av_info_box(true));
    return layout;
}

QLabel* AVListItem::av_image()
{
    thumbnail = new QLabel;
    thumbnail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label carries a layout of its own, so the group badge and the offset lie on top of the
    // picture: the badge at the top, the offset pushed to the bottom by the stretch.
    auto* layout = new QVBoxLayout(thumbnail);
    layout->setContentsMargins(0, 0, 0, 0);
    thumbnail->setPixmap(clip_thumbnail(*media_info(), kPictureWidth, kPictureRatio));
    layout->addLayout(group_box());
    layout->addStretch(1);
    layout->addLayout(offset_box());
    return thumbnail;
}

QHBoxLayout* AVListItem::offset_box()
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    _offset_label = new QLabel;
    _offset_label->setObjectName(QStringLiteral("offset"));
    // With the default format a label guesses whether its text is markup; plain text shows it as
    // it stands.
    _offset_label->setTextFormat(Qt::PlainText);
    _offset_label->hide();
    layout->addStretch(1);
    layout->addWidget(_offset_label);
    return layout;
}

QVBoxLayout* AVListItem::sync_status_and_conflict_box()
{
    sync_status_label = new QLabel;
    conflict_label = new QLabel;
    conflict_label->setObjectName(QStringLiteral("conflict"));
    // The filter goes with the label when release() deletes it, so it is installed again on each
    // build.
    conflict_label->installEventFilter(this);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    top->addWidget(conflict_label, 0, Qt::AlignRight);
    column->addLayout(top);
    column->addStretch(1);
    column->addWidget(sync_status_label, 0, Qt::AlignRight);
    return column;
}

bool AVListItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == conflict_label) {
        if (event->type() == QEvent::Enter) {
            show_conflict_tooltip();
            // Returning true ends the event here, so the label itself does not receive Enter or
            // Leave.
            return true;
        }
        if (event->type() == QEvent::Leave) {
            hide_conflict_tooltip();
            return true;
        }
    }
    return I18nWidget<AVItemMixin>::eventFilter(watched, event);
}

void AVListItem::update_timecode()
{
    // Both calls finish by recolouring the two dots, because each dot's colour can depend on
    // whether the other timecode exists.
    update_file_tc();
    update_audio_tc();
}

void AVListItem::update_file_tc()
{
    if (file_tc_content_label) file_tc_content_label->setText(file_tc_content());
    update_timecode_status();
}

void AVListItem::update_audio_tc()
{
    if (audio_tc_content_label) audio_tc_content_label->setText(audio_tc_content());
    update_timecode_status();
}

std::pair<int, int> AVListItem::timecode_status() const
{
    const bool file = has_file_tc();
    const bool audio = has_audio_tc();
    // With both timecodes present, the preferred one is Success and the other Pending: preferring
    // audio gives {Pending, Success}. With one missing there is nothing to choose between, so a
    // clip with just a file timecode gives {Success, Failed}, and one with neither gives {Failed,
    // Failed}.
    if (file && audio) {
        return media_info()->isPreferenceAudioTC ? std::pair{InfoStatus::Pending, InfoStatus::Success}
                                                 : std::pair{InfoStatus::Success, InfoStatus::Pending};
    }
    return {file ? InfoStatus::Success : InfoStatus::Failed, audio ? InfoStatus::Success : InfoStatus::Failed};
}

void AVListItem::update_timecode_status()
{
    const auto [file_status, audio_status] = timecode_status();
    if (audio_tc_dot) audio_tc_dot->update_color(QColor(status_color(audio_status)));
    if (file_tc_dot) file_tc_dot->update_color(QColor(status_color(file_status)));
}

void AVListItem::replace_conflict_tooltip()
{
    if (conflict_tooltip) {
        conflict_tooltip->hide();
        // Deletion waits for the event loop, so the old tool tip is hidden first; the pointer
        // moves to the new one right away.
        conflict_tooltip->deleteLater();
    }
    conflict_tooltip = new TextTooltip(conflict_label, translate("home_import_exception_tips"));
}

void AVListItem::show_conflict_status()
{
    // Recorded before the label test, so a row without widgets still remembers the request. The
    // return below also protects replace_conflict_tooltip(), which needs a label to attach to.
    _conflict_shown = true;
    if (!conflict_label) return;
    replace_conflict_tooltip();
    // Read and scaled once, kept to the end of the program.
    static const auto* mark = [] {
        const QPixmap picture(QStringLiteral(":/images/sync_conflict.png"));
        return new QPixmap(picture.isNull() ? picture : picture.scaledToWidth(26, Qt::SmoothTransformation));
    }();
    conflict_label->setPixmap(*mark);
    conflict_label->show();
}

void AVListItem::hide_conflict_status()
{
    _conflict_shown = false;
    if (conflict_label) conflict_label->hide();
}

void AVListItem::show_conflict_tooltip()
{
    // Leaving the badge discards its tool tip, so the next Enter has to make a new one.
    if (!conflict_tooltip) conflict_tooltip = new TextTooltip(conflict_label, translate("home_import_exception_tips"));
    conflict_tooltip->show();
}

void AVListItem::hide_conflict_tooltip()
{
    if (!conflict_tooltip) return;
    conflict_tooltip->hide();
    conflict_tooltip->deleteLater();
    conflict_tooltip = nullptr;
}

}  // namespace clavory
