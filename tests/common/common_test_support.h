#pragma once
// Shared pieces of the foundation's tests: one QApplication per test program,
// a temporary settings folder in place of the user's, and a capture of the
// application log.

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QInputDevice>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <spdlog/sinks/ostream_sink.h>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace common_tests {

// The process's settings folder for the managers' instance(): a temporary
// folder, set before any test can create the manager of the run. The data
// folder of the test mode (the log, the visitor's mark) lies below the home
// folder, which the cases of every test program share: the process gets a
// home of its own too, where the X server's cookie is still found.
inline QString test_settings_folder()
{
    static QTemporaryDir folder;
    static QTemporaryDir home;
    static const bool pointed = [] {
        const QByteArray real_home = qgetenv("HOME");
        if (qEnvironmentVariableIsEmpty("XAUTHORITY") && !real_home.isEmpty())
            qputenv("XAUTHORITY", real_home + "/.Xauthority");
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        clavory::use_settings_folder(folder.path());
        return true;
    }();
    (void)pointed;
    return folder.path();
}

inline QApplication& test_app()
{
    test_settings_folder();
    // A simulated key event makes Qt register a stand-in keyboard, which the
    // application deletes as the program ends. The list of devices must then
    // still be there, so it is made first and so outlives the application.
    (void)QInputDevice::devices();
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Collects the application log's lines as "<level> <message>" while it lives.
class LogCapture {
public:
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(_stream))
    {
        _sink->set_pattern("%l %v");
        clavory::app_log::add_sink(_sink);
    }
    ~LogCapture() { clavory::app_log::remove_sink(_sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(_stream.str());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

private:
    std::ostringstream _stream;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> _sink;
};

}  // namespace common_tests
