#include "common/managers/configuration_manager.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/app_log.h"
#include "common/utils/platform.h"

namespace clavory {
namespace {

QString& settings_folder()
{
    static QString folder;
    return folder;
}

// Taken while the program loads, before the Qt application object exists: the
// files lie in the per-user data folder itself, where earlier runs left them.
[[maybe_unused]] const bool settings_folder_taken = [] {
    settings_folder() = application_data_path();
    return true;
}();

// A settings file is small: anything larger is not one.
constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// Why the file at `path` (links followed) is not read as a settings file: it is
// no regular file (a FIFO would block the start, a device would never end) or
// it is too large. Empty when it may be read.
std::string refusal_of(const QFileInfo& file)
{
    if (file.isDir()) return "a folder, not a regular file";
    if (!file.isFile()) return "not a regular file (a FIFO, socket or device)";
    if (file.size() > kMaxSettingsFileBytes)
        return std::to_string(file.size()) + " bytes, more than the " + std::to_string(kMaxSettingsFileBytes) +
               " a settings file may have";
    return {};
}

// The refusal reaches the log file, although the files are read before it opens.
void log_refusal(const char* name, const QString& path, const std::string& reason)
{
    app_log::error_kept_for_file("load {} settings exception, {}: {}; not read, the defaults stay", name, path,
                                 reason);
}

template <typename Model>
void load_model(const QString& path, Model& model, const char* name)
{
    const QFileInfo info(path);
    if (!info.exists()) return;
    if (const std::string reason = refusal_of(info); !reason.empty()) {
        log_refusal(name, path, reason);
        return;
    }
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString() + ": " + path.toStdString());
        // Bounded, should the file have changed since it was looked at.
        const QByteArray bytes = file.read(kMaxSettingsFileBytes + 1);
        file.close();
        if (bytes.size() > kMaxSettingsFileBytes) {
            log_refusal(name, path, "more than " + std::to_string(kMaxSettingsFileBytes) + " bytes");
            return;
        }
        const SettingsJson json = SettingsJson::parse(bytes.begin(), bytes.end());
        app_log::info("init {} settings, {}", name, settings_json_text(json));
        model.from_json(json);
    } catch (const std::exception& e) {
        app_log::error("load {} settings exception, {}", name, e.what());
    }
}

template <typename Model>
SettingsSaveResult save_model(const QString& path, const Model& model, const char* name)
{
    SettingsSaveResult result{path, {}};
    try {
        const std::string text = settings_json_text(model.to_json());
        QSaveFile file(path);
        const bool written =
            file.open(QIODevice::WriteOnly) &&
            file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
            file.commit();
        if (written) return result;
        // A failure always has a reason, even where the system gave none.
        result.reason = file.errorString().isEmpty() ? QStringLiteral("unknown error") : file.errorString();
        app_log::error("save {} settings failed, {}: {}", name, path, result.reason);
    } catch (const std::exception& e) {
        result.reason = QString::fromStdString(e.what());
        if (result.reason.isEmpty()) result.reason = QStringLiteral("unknown error");
        app_log::error("save {} settings exception, {}: {}", name, result.reason, path);
    }
    return result;
}

}  // namespace

QString sync_settings_path() { return QDir(settings_folder()).filePath(QStringLiteral("sync_settings.json")); }
QString app_settings_path() { return QDir(settings_folder()).filePath(QStringLiteral("app_settings.json")); }

void use_settings_folder(const QString& folder) { settings_folder() = folder; }

ConfigurationManager& ConfigurationManager::instance()
{
    static ConfigurationManager manager;
    return manager;
}

ConfigurationManager::ConfigurationManager() : ConfigurationManager(sync_settings_path(), app_settings_path()) {}

ConfigurationManager::ConfigurationManager(QString sync_settings_file, QString app_settings_file)
    : _sync_settings_file(std::move(sync_settings_file)), _app_settings_file(std::move(app_settings_file))
{
    load();
    load_app_settings();
}

void ConfigurationManager::load() { load_model(_sync_settings_file, sync_settings, "sync"); }
void ConfigurationManager::load_app_settings() { load_model(_app_settings_file, app_settings, "app"); }
SettingsSaveResult ConfigurationManager::save() { return save_model(_sync_settings_file, sync_settings, "sync"); }
SettingsSaveResult ConfigurationManager::save_app_settings()
{
    return save_model(_app_settings_file, app_settings, "app");
}

SettingsSaveResult ConfigurationManager::reset_sync_settings()
{
    app_log::info("reset sync settings start");
    sync_settings = SyncSettings();
    SettingsSaveResult saved = save();
    app_log::info("reset sync settings end");
    return saved;
}

}  // namespace clavory
