#pragma once
// The notice that a settings file could not be written: a message box over the
// window that names the file and the system's reason and says that the values
// stay in force until the program closes.

#include "common/managers/configuration_manager.h"

class QWidget;

namespace clavory {

class MessageBox;

// Shows the notice over `window` (the caller's top-level window) when `result`
// is a failed save and returns it; nothing, and null, when the file was
// written or there is no window.
MessageBox* show_unsaved_settings_notice(QWidget* window, const SettingsSaveResult& result);

}  // namespace clavory
