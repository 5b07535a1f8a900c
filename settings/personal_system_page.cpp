/*
 * Keeps a list of rows and a stack of panes in step: the current row number is used directly as
 * the stack index. Showing the page starts the update worker unless it is already running, and the
 * worker's finished signal brings control back to the page. A newer version is handed to the about
 * pane, and paintEvent() reads it from there to decide on the dot. The page holds no copy of that
 * information itself.
 */
#include "settings/personal_system_page.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/utils/platform.h"
#include "components/vertical_line.h"
#include "config.h"
#include "settings/about_setting.h"
#include "settings/feedback.h"
#include "settings/language_setting.h"
#include "update/check_for_updates_thread.h"
#include "update/thread_release.h"
#include "update/update_checker.h"
#include "update/updater.h"

namespace clavory {

PersonalSystemPage::PersonalSystemPage()
{
    _setup_ui();
    _set_style_sheet();
    _check_for_updates_thread = new CheckForUpdatesThread(update_checker());
    // QThread emits finished from the worker thread, so this connection is queued and the slot
    // runs in the page's own thread, where widgets may be touched.
    connect(_check_for_updates_thread, &QThread::finished, this, &PersonalSystemPage::_on_check_for_updates);
    _closed = false;
}

PersonalSystemPage::~PersonalSystemPage()
{
    // A check still waiting for the service ends on its own; its answer is dropped.
    if (_check_for_updates_thread) {
        // Disconnecting comes first so that a check ending during destruction cannot call back
        // into the page.
        _check_for_updates_thread->disconnect(this);
        release_when_finished(_check_for_updates_thread);
    }
}

void PersonalSystemPage::_setup_ui()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(30, 60, 30, 0);
    left->setSpacing(0);
    left_tab_container = new QListWidget(this);
    left_tab_container->setObjectName(QStringLiteral("menu"));
    left_tab_container->setContentsMargins(0, 0, 0, 0);
    left_tab_container->setSpacing(0);
    left->addWidget(left_tab_container, 1, Qt::AlignHCenter);
    layout->addLayout(left);
    layout->addWidget(new VerticalLine);
    stack = new QStackedWidget;
    stack->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack, 1);
    _language_setting = new LanguageSetting;
    _feedback = new Feedback;
    _about_setting = new AboutSetting;
    // The order of these three calls gives the panes the indexes 0, 1 and 2. It must match the
    // order of the texts in _retranslate_ui() and the row 1 used by go_to_feedback().
    stack->addWidget(_language_setting);
    stack->addWidget(_feedback);
    stack->addWidget(_about_setting);
    connect(left_tab_container, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    _retranslate_ui();
    // The refill above found an empty list and so restored "no row"; the first row has to be
    // chosen here.
    left_tab_container->setCurrentRow(0);
}

void PersonalSystemPage::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "QListWidget#menu { background: transparent; border: none; outline: none; font-size: 14px; font-weight: 500; }"
        "QListWidget#menu::item { border: none; outline: none; color: rgba(204, 204, 204, 1); font-size: 14px;"
        " font-weight: 500; padding-left: 20px; margin: 0px 10px; min-height: 52px; }"
        "QListWidget#menu::item:selected { background: rgba(255, 255, 255, 0.1); border-radius: 8px; }"));
}

void PersonalSystemPage::_retranslate_ui()
{
    // Read before clear(), which drops the current row. On the first call the list is empty and
    // this is -1, which setCurrentRow() takes as no selection.
    const int row = left_tab_container->currentRow();
    const QStringList rows{translate("setting_language"), translate("setting_feedback"), translate("setting_about")};
    const QSignalBlocker quiet(left_tab_container);  // the stack keeps its pane while the rows are refilled
    left_tab_container->clear();
    left_tab_container->addItems(rows);
    left_tab_container->setCurrentRow(row);
    // The dot stands after the translated About text, so a new text width moves it and the page
    // must repaint.
    update();
}

void PersonalSystemPage::go_to_feedback() { left_tab_container->setCurrentRow(1); }

void PersonalSystemPage::showEvent(QShowEvent*)
{
    _closed = false;
    // The dialog's stack also sends a show event when it turns to this page, so switching tabs can
    // start another check. One still running is left to finish instead of being started twice.
    if (_check_for_updates_thread && !_check_for_updates_thread->isRunning()) _check_for_updates_thread->start();
}

void PersonalSystemPage::closeEvent(QCloseEvent*) { _closed = true; }

void PersonalSystemPage::_on_check_for_updates()
{
    if (!_check_for_updates_thread) return;
    const auto& [newer, information] = _check_for_updates_thread->res;
    // Returning here leaves the about pane as it was, so a version found by an earlier check stays
    // on show.
    if (!newer || !information || _closed) return;
    _about_setting->set_update_information(*information);
    update();
}

void PersonalSystemPage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const auto& information = _about_setting->update_information();
    if (!information) return;
    try {
        // The dot appears only if the running version compares below the one found. An exception
        // must not leave a Qt event handler, so a comparison that throws simply means no dot.
        if (Updater::_compare_version(QString::fromUtf8(VERSION), information->version()) >= 0) return;
    } catch (const std::exception&) {
        return;
    }
    const QString about = translate("setting_about");
    QListWidgetItem* row = nullptr;
    // The row is found by its text, which works because _retranslate_ui() fills the list from the
    // same catalogue key.
    for (int i = 0; i < left_tab_container->count() && !row; ++i)
        if (left_tab_container->item(i)->text() == about) row = left_tab_container->item(i);
    if (!row) return;
    // A parent paints before its children, so the dot lies beneath the list and shows through
    // thanks to the transparent background set in the style sheet.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(255, 191, 0, 255));
    const QRect r = left_tab_container->visualItemRect(row);
    QFont font;
    font.setPointSize(14);
    const QRect text = QFontMetrics(font).boundingRect(about);
    const double d = is_windows() ? 30 : 40;
    // Vertically this is half the spare height plus 2: a row 52 high with text 20 high puts the
    // dot's top 16 + 2 = 18 below the row's top. Horizontally it starts at the row's left edge
    // plus the offset and the text width.
    const QPointF p(r.x() + d + text.width(), r.y() + (r.height() - text.height()) / 2.0 + 2);
    const QPointF mapped = left_tab_container->mapToParent(p);
    painter.drawEllipse(QRectF(mapped, QSizeF(6, 6)));
}

}  // namespace clavory
