#include "start_up.h"

#include <QIcon>
#include <QSharedMemory>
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
#include "single_instance.h"
#include "uncaught_errors.h"
#include "vantor.h"

namespace clavory {

int run_clavory(int& argc, char** argv)
{
    register_resources();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    set_crash_reporter([](const std::exception_ptr& error) {
        DataCollector::instance().capture_exception(error, QString(), 0);
    });
    try {
        Application app(argc, argv);
        configure_media_locale();
        SetAppSupportPath(application_data_path().toStdString());
        LanguageManager::instance().set_language(ConfigurationManager::instance().app_settings.language(), false);
        const InstanceGuard guard = ensure_single_application();
        if (guard.running) return 0;
        VantorWrapper::instance();
        MainWindow window;
        window.setWindowIcon(QIcon(QStringLiteral(":/icons/logo.ico")));
        CloseOnTerminate close_on_terminate(&window);
        const int status = app.exec();
        app_log::close_log_file();
        return status;
    } catch (...) {
        handle_exception(std::current_exception());
        return 1;
    }
}

}  // namespace clavory
