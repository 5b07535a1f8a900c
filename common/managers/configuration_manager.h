#pragma once
// The one owner of the two settings models for the whole run. Both files are
// read when the manager is created and written only when a caller asks. Every
// failure goes to the application log; a save also answers its caller whether
// the file was written and, if not, why, so that the user can be told.

#include <QString>

#include "common/models/app_settings.h"
#include "common/models/sync_settings.h"

namespace clavory {

// The settings files: the application data folder as it was while the program
// loaded (before the Qt application object named a folder after the
// executable) joined with "sync_settings.json" and "app_settings.json".
QString sync_settings_path();
QString app_settings_path();

// Puts the default settings files into `folder` instead; for tests and tools,
// before the first ConfigurationManager::instance().
void use_settings_folder(const QString& folder);

// What a save did: the file it wrote, or meant to write, and the system's
// reason it could not (empty when the file was written).
struct SettingsSaveResult {
    QString file;
    QString reason;

    bool saved() const { return reason.isEmpty(); }
};

class ConfigurationManager {
public:
    // The manager of the run, created (and its files read) on the first call.
    static ConfigurationManager& instance();

    // Defaults, then both files read. The manager of the run uses the default
    // paths; the second form serves tests and tools.
    ConfigurationManager();
    ConfigurationManager(QString sync_settings_file, QString app_settings_file);

    void init() {}

    // Read a file into its model; a missing file is skipped silently. A file
    // that cannot be read or taken is logged; the model keeps what was applied
    // before the failure and its defaults for the rest. Nothing is written back.
    void load();
    void load_app_settings();

    // Write a model to its file through a temporary file that replaces the old
    // one only when complete, so a failed write leaves the previous file whole.
    // No folder is created. A failure is logged, naming the file and the
    // reason, and answered, for the caller to tell the user; the model in
    // memory stays as it is either way.
    [[nodiscard]] SettingsSaveResult save();
    [[nodiscard]] SettingsSaveResult save_app_settings();

    // Default sync settings, saved; answered as save() answers.
    [[nodiscard]] SettingsSaveResult reset_sync_settings();

    const QString& sync_settings_file() const { return _sync_settings_file; }
    const QString& app_settings_file() const { return _app_settings_file; }

    SyncSettings sync_settings;
    AppSettings app_settings;

private:
    QString _sync_settings_file;
    QString _app_settings_file;
};

}  // namespace clavory
