/*
 * Shows a running export with a bar that a timer moves, not the amount of work done. A run's
 * signals are forwarded to the dialog's own signals, which the constructor ties to the methods
 * that change the labels. Success takes another path: it only sets a flag, which change_progress
 * reads on its next ticks to let the bar finish. Failure stops the timer and sets a state that
 * nothing here resets. The labels and the bar belong to the dialog's thread, so a worker must
 * report through the notifier instead of calling the setters.
 */
#include "export/export_progress_dialog.h"

#include <QFile>
#include <QGridLayout>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "components/resource_picture.h"
#include "components/toggle_button.h"
#include "export/export_run_notifier.h"
#include "export/export_settings_summary.h"

namespace clavory {

namespace {

// The reason with a break opportunity (a zero-width space) after each path or
// name separator and within any stretch of 24 characters that has none, so a
// long path or file name wraps inside the panel instead of being cut at its edge.
// A character is a grapheme cluster, what a reader sees as one: a letter with its
// combining marks, an emoji sequence joined by zero-width joiners. A break goes
// only between two of them, never inside one. White space and a zero-width space
// already in the text are breaks of their own and start the count again.
QString breakable(const QString& text)
{
    constexpr QChar zero_width_space(0x200B);
    constexpr int longest_stretch = 24;
    const auto is_separator = [](QStringView cluster) {
        if (cluster.size() != 1) return false;
        const QChar c = cluster.front();
        return c == u'/' || c == u'\\' || c == u'_' || c == u'-' || c == u'.';
    };
    QString result;
    // The extra eighth is only an estimate of the inserted breaks; a text that needs more makes
    // the string grow.
    result.reserve(text.size() + text.size() / 8);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    int stretch = 0;
    qsizetype start = 0;
    // toNextBoundary returns -1 past the end, which is not greater than start, so the loop ends;
    // an empty text never enters it.
    for (qsizetype end = clusters.toNextBoundary(); end > start; end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        start = end;
        result.append(cluster);
        if (cluster.front().isSpace() || cluster.front() == zero_width_space) {
            stretch = 0;
            continue;
        }
        // A separator gets its break at once and restarts the count. In "media/clip" the break
        // follows the slash; in 30 plain letters it follows the 24th, leaving a stretch of 6.
        if (is_separator(cluster) || ++stretch >= longest_stretch) {
            result.append(zero_width_space);
            stretch = 0;
        }
    }
    return result;
}

}  // namespace

ExportProgressDialog::ExportProgressDialog(const QString& file_name, const QString& /*detail*/,
                                           const QString& export_path, QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _file_name(file_name), _export_path(export_path)
{
    // These two labels must exist before set_content_layout, which styles them and puts them into
    // the layout. The name is plain text, so markup characters in it appear as typed, while the
    // summary is rendered as rich text.
    file_name_label = new QLabel(_file_name);
    file_name_label->setTextFormat(Qt::PlainText);
    detail_text_area = new QLabel(_build_detail_text());
    detail_text_area->setTextFormat(Qt::RichText);
    detail_text_area->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    detail_text_area->setObjectName(QStringLiteral("detail"));
    set_content_layout();

    // At 10 ms a step the bar needs about a second at the least to reach 99, however short the
    // export is. The ticks need a running event loop in this thread.
    _timer.setInterval(10);
    connect(&_timer, &QTimer::timeout, this, &ExportProgressDialog::change_progress);
    _timer.start();

    // Emitting one of these signals on the dialog itself has the same effect as a notice from a
    // run, since connect_run only forwards to them.
    connect(this, &ExportProgressDialog::failed, this, &ExportProgressDialog::_show_failure);
    connect(this, &ExportProgressDialog::file_name_changed, this, &ExportProgressDialog::set_file_name);
    connect(this, &ExportProgressDialog::export_path_changed, this, &ExportProgressDialog::set_export_path);
}

void ExportProgressDialog::set_content_layout()
{
    set_stylesheet();
    content->setObjectName(QStringLiteral("rootFrame"));
    set_content_alignment(Qt::AlignCenter);
    // The bar moves every few milliseconds; the panel's outline never does.
    keep_shadow_while_panel_repaints();

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(35, 27, 35, 40);
    layout->setSpacing(0);

    _title_label = new QLabel(QStringLiteral("XML Export"));
    _title_label->setObjectName(QStringLiteral("title"));
    _title_label->setTextFormat(Qt::PlainText);
    layout->addWidget(_title_label, 0, Qt::AlignHCenter);
    layout->addSpacing(37);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 5, 0);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);
    auto* icon = new QLabel;
    icon->setContentsMargins(0, 0, 0, 0);
    QPixmap picture(80, 80);
    // A new pixmap has undefined content, so it is cleared before the painter draws on it.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon label.
        QPainter painter(&picture);
        paint_resource_picture(painter, QStringLiteral(":/images/homepage_export_waiting_n.png"), picture.rect(),
                               [](QPainter& p, const QRectF& box) {
                                   // A document with a downward arrow.
                                   p.setRenderHint(QPainter::Antialiasing);
                                   p.setPen(QPen(QColor(204, 204, 204), 5));
                                   p.setBrush(Qt::NoBrush);
                                   // In a box of 80 by 80 the outline runs from (14, 6) to (66,
                                   // 74). The arrow's shaft goes from (40, 24) to (40, 54), and
                                   // its two strokes start at (29, 43) and (51, 43) and meet at
                                   // the tip.
                                   p.drawRoundedRect(box.adjusted(14, 6, -14, -6), 8, 8);
                                   const QPointF c = box.center();
                                   p.drawLine(QPointF(c.x(), c.y() - 16), QPointF(c.x(), c.y() + 14));
                                   p.drawLine(QPointF(c.x() - 11, c.y() + 3), QPointF(c.x(), c.y() + 14));
                                   p.drawLine(QPointF(c.x() + 11, c.y() + 3), QPointF(c.x(), c.y() + 14));
                               });
    }
    icon->setPixmap(picture);
    // The 80 by 80 picture is scaled down to the label's 40 by 40; without this only a part of it
    // would fit.
    icon->setScaledContents(true);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // The icon spans both grid rows, with the name and percentage beside it in row 0 and the bar
    // in row 1 under both.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignCenter);
    file_name_label->setProperty("progresslabel", true);
    file_name_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(file_name_label, 0, 1);
    progress_label = new QLabel(QStringLiteral("0%"));
    progress_label->setProperty("progresslabel", true);
    progress_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress_label->setMinimumWidth(48);  // room for "100%" from the start
    grid->addWidget(progress_label, 0, 2);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedHeight(4);
    grid->addWidget(progress_bar, 1, 1, 1, 2);
    layout->addLayout(grid);
    // Connected after the first setValue, so the label needs its own initial "0%"; from here on it
    // follows each change of the bar's value.
    connect(progress_bar, &QProgressBar::valueChanged, this, &ExportProgressDialog::on_progress_changed);

    // Shown after a failure: what failed, in plain text.
    _reason_label = new QLabel;
    _reason_label->setObjectName(QStringLiteral("reason"));
    _reason_label->setTextFormat(Qt::PlainText);
    _reason_label->setWordWrap(true);
    _reason_label->hide();
    layout->addSpacing(8);
    layout->addWidget(_reason_label);

    layout->addSpacing(22);
    auto* detail_row = new QHBoxLayout;
    detail_row->setContentsMargins(0, 0, 0, 0);
    detail_row->setSpacing(0);
    auto* detail_label = new QLabel(QStringLiteral("Detailed Information"));
    detail_label->setObjectName(QStringLiteral("detailLabel"));
    detail_label->setAlignment(Qt::AlignCenter);
    detail_row->addWidget(detail_label);
    show_detail_button = new ToggleButton(QString());
    show_detail_button->setObjectName(QStringLiteral("detailButton"));
    // Without its pictures (a build without artwork) the toggle shows arrows.
    if (!QFile::exists(QStringLiteral(":/images/export_detail_more.png"))) {
        show_detail_button->setText(QStringLiteral("▾"));
        connect(show_detail_button, &ToggleButton::toggled, this, [this](bool checked) {
            show_detail_button->setText(checked ? QStringLiteral("▴") : QStringLiteral("▾"));
        });
    }
    detail_row->addWidget(show_detail_button, 0, Qt::AlignVCenter);
    layout->addLayout(detail_row);
    layout->setAlignment(detail_row, Qt::AlignLeft);
    // The slot ignores the checked flag and flips the area's visibility, so button and area stay
    // in step only if the button starts unchecked while the area starts hidden.
    connect(show_detail_button, &ToggleButton::toggled, this, &ExportProgressDialog::show_or_close_detail);

    layout->addSpacing(15);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    detail_text_area->hide();
    bottom->addWidget(detail_text_area);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setProperty("style", QStringLiteral("primary"));
    bottom->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &ExportProgressDialog::on_ok);
    set_escape_button(ok);  // its one way out: it ends the form under it too
}

void ExportProgressDialog::set_stylesheet()
{
    // In a Qt style sheet "--" stands for the "::" of a namespaced class, and a leading dot
    // matches QLabel itself but not its subclasses. The progresslabel property is set while the
    // form is built; Qt does not restyle a widget by itself when such a property changes later.
    setStyleSheet(QStringLiteral(
        "clavory--DialogFrame { padding: 0px; border: none; background: #333333; border-radius: 16px; }"
        ".QLabel#title { color: rgba(204, 204, 204, 1); line-height: 25px; font-size: 20px; }"
        ".QLabel[progresslabel=\"true\"] { color: rgba(204, 204, 204, 1); line-height: 20px; font-size: 16px; }"
        ".QLabel#reason { color: rgba(247, 92, 82, 1); font-size: 13px; }"
        ".QLabel#detailLabel { color: rgba(153, 152, 147, 1); font-size: 16px; font-weight: 900; margin-left: 5px; }"
        "#detailButton { background: rgba(255, 255, 255, 0); border-radius: 3px; width: 28px; height: 28px;"
        " color: rgba(153, 152, 147, 1); font-size: 16px; border: none;"
        " image: url(:/images/export_detail_more.png); }"
        "#detailButton:hover { background: rgba(255, 255, 255, 0.1); }"
        "clavory--ToggleButton#detailButton:pressed { background: rgba(255, 255, 255, 0.05); }"
        "clavory--ToggleButton#detailButton:checked { image: url(:/images/export_detail_fold.png); }"
        "#detail { background: rgba(41, 41, 41, 1); border-radius: 10px; padding: 15px; margin-bottom: 40px; }"
        "#ok { margin-right: 5px; }"));
}

void ExportProgressDialog::set_title(const QString& title) { _title_label->setText(title); }

QString ExportProgressDialog::title() const { return _title_label->text(); }

int ExportProgressDialog::progress() const { return progress_bar->value(); }

// QProgressBar ignores a value outside 0 to 100. While the timer runs, the next tick goes on from
// the value set here.
void ExportProgressDialog::set_progress(int progress) { progress_bar->setValue(progress); }

// The text lasts until set_export_path receives a different path, which rebuilds the summary over
// it.
void ExportProgressDialog::set_detail(const QString& detail) { detail_text_area->setText(detail); }

QString ExportProgressDialog::detail_text() const { return detail_text_area->text(); }

QString ExportProgressDialog::failure_reason() const { return _reason; }

// Tests the explicit hidden flag rather than isVisible, which would also be false while the dialog
// itself is not shown.
bool ExportProgressDialog::detail_visible() const { return !detail_text_area->isHidden(); }

// Call this before the run can emit: Qt does not keep signals for later connections, and a missed
// success would leave the bar at 99. Queued delivery runs the slots in the dialog's thread, in the
// order in which one worker thread emitted them.
void ExportProgressDialog::connect_run(ExportRunNotifier* notifier)
{
    connect(notifier, &ExportRunNotifier::file_name_changed, this, &ExportProgressDialog::file_name_changed,
            Qt::QueuedConnection);
    connect(notifier, &ExportRunNotifier::export_path_changed, this, &ExportProgressDialog::export_path_changed,
            Qt::QueuedConnection);
    connect(notifier, &ExportRunNotifier::failed, this, &ExportProgressDialog::failed, Qt::QueuedConnection);
    // Only the flag changes here. If success arrives with the bar at 40, the timer still walks the
    // remaining 60 steps, about 0.6 seconds, and then stops itself.
    connect(
        notifier, &ExportRunNotifier::succeeded, this, [this] { set_completed(true); }, Qt::QueuedConnection);
}

void ExportProgressDialog::change_progress()
{
    // Failure has already stopped the timer, but this method can also be called directly, and the
    // bar must then stay where it was.
    if (_failed) return;
    const int maximum = progress_bar->maximum();
    int next = progress_bar->value() + 1;
    // From 98 the bar goes to 99. From 99 the next value would be 100, so without success it is
    // set back to 99 and the timer keeps running to look at the flag again; with success it
    // becomes 100 and the timer stops.
    if (next >= maximum) {
        if (!is_completed()) {
            next = maximum - 1;
        } else {
            next = maximum;
            _timer.stop();
        }
    }
    progress_bar->setValue(next);
    // Paints at once instead of leaving the update to a later pass of the event loop.
    progress_bar->repaint();
}

void ExportProgressDialog::on_progress_changed()
{
    // Only "%1" is replaced; the last percent sign has no digit after it and stays, so 42 gives
    // "42%".
    progress_label->setText(QStringLiteral("%1%").arg(progress_bar->value()));
}

void ExportProgressDialog::show_or_close_detail()
{
    // isHidden reflects the last explicit show or hide, so the flip works even while the dialog is
    // not on screen. The panel is then resized to fit the new content.
    detail_text_area->setVisible(detail_text_area->isHidden());
    content->adjustSize();
}

void ExportProgressDialog::on_ok()
{
    // Handlers of completed() run after the close call. The signal means that the user dismissed
    // the dialog, not that the export succeeded: it is sent in the same way during a run and after
    // a failure.
    _timer.stop();
    close();
    emit completed();
}

void ExportProgressDialog::_show_failure(const QString& reason)
{
    _timer.stop();
    // A success arriving later still sets the completed flag but no longer moves the bar, so
    // has_failed() has to be checked along with is_completed().
    _failed = true;
    QString message = translate("xml_export_failed");
    // Getting the key itself back counts as having no translation, and the English sentence is
    // used so that the key never appears as the title.
    if (message == QStringLiteral("xml_export_failed")) message = QStringLiteral("Export failed. Please try again.");
    _title_label->setText(message);
    progress_label->clear();
    // The reason is kept unchanged for failure_reason(); only the label's copy contains the
    // inserted zero-width spaces, which would otherwise end up in compared or copied text.
    _reason = reason;
    _reason_label->setText(breakable(reason));
    _reason_label->setVisible(!reason.isEmpty());
}

void ExportProgressDialog::set_file_name(const QString& name)
{
    // A repeated notice with the same name changes nothing.
    if (name == _file_name) return;
    _file_name = name;
    file_name_label->setText(name);
}

void ExportProgressDialog::set_export_path(const QString& path)
{
    if (path == _export_path) return;
    _export_path = path;
    // The path must be stored first, because the summary is built from the member and not from the
    // argument.
    detail_text_area->setText(_build_detail_text());
}

QString ExportProgressDialog::_build_detail_text() const
{
    return build_export_summary(current_export_summary_values(_export_path));
}

}  // namespace clavory
