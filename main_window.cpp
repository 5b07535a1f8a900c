#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStringList>

#include "app.h"
#include "app_menu_bar.h"
#include "avlist/import_loading_dialog.h"
#include "common/app_log.h"
#include "common/media_locale.h"
#include "common/utils/platform.h"
#include "config.h"
#include "resources.h"

namespace clavory {
MainWindow::MainWindow() : QMainWindow(nullptr)
{
    // A normal frame here: only the Windows build draws its own (the menu bar's set-up adds that).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    _setup_menu_bar();
    setup_fonts();
    setup_window();
    _setup_logger();
}

App* MainWindow::app() const { return qobject_cast<App*>(centralWidget()); }

void MainWindow::_setup_menu_bar() { AppMenuBar::instance().init(this); }

void MainWindow::setup_fonts() { install_application_fonts(); }

void MainWindow::setup_window()
{
    setWindowTitle(QString::fromUtf8(APP_NAME));
    resize(WindowWidth, WindowHeight);
    reload_central_widget();
    show();
}

void MainWindow::reload_central_widget()
{
    configure_media_locale();
    setCentralWidget(new App(this));
}

void MainWindow::_setup_logger() { app_log::open_log_file(application_data_path()); }

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) AppMenuBar::instance()._retranslate_ui();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A running import stops as its dialog's Cancel stops it: the workers take no
    // further file. The bridge's close at the end of the run ends the exiftool
    // children they may still wait on.
    for (ImportLoadingDialog* dialog : findChildren<ImportLoadingDialog*>())
        if (!dialog->closed()) dialog->on_cancel();
    QMainWindow::closeEvent(event);
}

}  // namespace clavory
