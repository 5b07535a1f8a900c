#include "start_up.h"

#include <cstdio>

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QSurfaceFormat>

#include "application.h"
#include "close_on_terminate.h"
#include "common/app_log.h"
#include "common/data_collect/data_collector.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/media_locale.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"
#include "main_window.h"
#include "resources.h"
#include "run_end.h"
#include "uncaught_errors.h"
#include "vantor.h"

namespace clavory {
namespace {

// With CLAVORY_QUIT_AFTER_FIRST_PAINT set, the start-up benchmark's probe: once
// the window has painted for the first time, "clavory: first paint" goes to the
// standard output and the window closes, so the run ends as a user's does.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window) : QObject(window), _window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _window && event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            // Queued: the paint of the whole window and its flush come first.
            QTimer::singleShot(0, this, [this] {
                std::fputs("clavory: first paint\n", stdout);
                std::fflush(stdout);
                if (_window) _window->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _window;
    bool _seen = false;
};

}  // namespace

void prepare_start_up()
{
    register_resources();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    set_crash_reporter([](const std::exception_ptr& error) {
        DataCollector::instance().capture_exception(error, QString(), 0);
    });
}

StartedProgram start_program(const QString& data_folder, const InstanceKeys& keys)
{
    StartedProgram started;
    configure_media_locale();
    SetAppSupportPath(data_folder.toStdString());
    LanguageManager::instance().set_language(ConfigurationManager::instance().app_settings.language(), false);
    started.guard = ensure_single_application(show_already_running_warning, keys);
    if (started.guard.running) return started;
    VantorWrapper::instance();
    started.window = std::make_unique<MainWindow>();
    started.window->setWindowIcon(QIcon(QStringLiteral(":/icons/logo.ico")));
    return started;
}

int run_clavory(int& argc, char** argv)
{
    prepare_start_up();
    try {
        Application app(argc, argv);
        // Before the window shows: a termination request that comes as it
        // appears then closes it once the event loop runs.
        CloseOnTerminate close_on_terminate;
        const StartedProgram started = start_program(application_data_path());
        if (!started.window) return 0;
        close_on_terminate.watch(started.window.get());
        if (qEnvironmentVariableIsSet("CLAVORY_QUIT_AFTER_FIRST_PAINT")) new FirstPaintProbe(started.window.get());
        const int status = run_until_ended(app, *started.window);
        // The import workers are joined here, in main, while everything they use
        // (the library's readers, the bridge, the Qt application) still exists.
        VantorWrapper::instance().close_library();
        app_log::close_log_file();
        return status;
    } catch (...) {
        handle_exception(std::current_exception());
        return 1;
    }
}

}  // namespace clavory
