#pragma once
// The sync settings page of the settings dialog: the Import, Synchronisation
// Behavior, Export and Other Options groups in a scrollable panel, the Codec
// Support section behind a fold-out switch, and Reset and Done.
//
// The groups read the stored settings when they are built and keep the user's
// edits in their widgets. Reset puts the widgets back to the defaults and
// stores nothing. Done copies every group into the settings model, writes
// sync_settings.json (through a temporary file: a failed write is logged and
// leaves the old file whole), hands the library the settings with the sync
// type and keep-camera-audio flag the bridge holds, even when the file could
// not be written, and closes the dialog; a failed write is then told in a
// message box over the window. Done runs no sync.

#include <QPointer>
#include <QWidget>

#include "common/i18n_extensions.h"

class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QScrollArea;

namespace clavory {

class CodecSupportSettings;
class ExportSettings;
class ImportSettings;
class OtherOptions;
class SynchronisationBehaviorSettings;
class ToggleButton;

class SyncSettingsPage : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    // `parent` is the settings dialog, which Done closes; the page's Qt parent
    // comes from the dialog's page stack.
    explicit SyncSettingsPage(QWidget* parent);
    ~SyncSettingsPage() override;

    void reset();
    void done();
    void _retranslate_ui() override;

    ImportSettings* import_settings() const { return _import_settings; }
    SynchronisationBehaviorSettings* sync_behavior_settings() const { return _sync_behavior_settings; }
    ExportSettings* export_settings() const { return _export_settings; }
    OtherOptions* other_settings() const { return _other_settings; }
    CodecSupportSettings* codec_settings() const { return _codec_settings; }

    QScrollArea* scroll_area = nullptr;
    QLabel* coedec_support_label = nullptr;
    ToggleButton* codec_toggle_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* done_button = nullptr;
    // The fold-out's scroll of the last click; null before the first.
    QParallelAnimationGroup* animation = nullptr;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _set_codec_visible();

    QPointer<QWidget> _parent;
    ImportSettings* _import_settings = nullptr;
    SynchronisationBehaviorSettings* _sync_behavior_settings = nullptr;
    ExportSettings* _export_settings = nullptr;
    OtherOptions* _other_settings = nullptr;
    CodecSupportSettings* _codec_settings = nullptr;
};

}  // namespace clavory
