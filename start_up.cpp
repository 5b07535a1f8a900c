#include "start_up.h"

#include <QIcon>
#include <QSharedMemory>
#include <QSurfaceFormat>

#include "application.h"
#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/media_locale.h"
#include "common/utils/platform.h"
#include "main_window.h"
#include "single_instance.h"
#include "uncaught_errors.h"
#include "vantor.h"

namespace clavory {

int run_clavory(int& argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    try {
        Application app(argc, argv);
        configure_media_locale();
        SetAppSupportPath(application_data_path().toStdString());
        LanguageManager::instance().set_language(ConfigurationManager::instance().app_settings.language(), false);
        const InstanceGuard guard = ensure_single_application();
        if (guard.running) return 0;
        MainWindow window;
        window.setWindowIcon(QIcon(QStringLiteral(":/icons/logo.ico")));
        const int status = app.exec();
        app_log::close_log_file();
        return status;
    } catch (...) {
        handle_exception(std::current_exception());
        return 1;
    }
}

}  // namespace clavory
