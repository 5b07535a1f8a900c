#pragma once
// The summary the export progress dialog unfolds under "Detailed Information":
// fixed English rich text with the build environment, the sync settings that
// shape the exported clips and the export path. Every value is escaped before
// it enters the rich text.

#include <QString>

#include "common/models/sync_settings.h"

namespace clavory {

struct ExportSummaryValues {
    ExportMetaDataRule metadata_rule = ExportMetaDataRule::UseVideoDataOnly;
    ExportNameRule name_rule = ExportNameRule::VideoName;
    bool add_suffix = false;
    bool mute_audio_timecode = true;
    bool keep_camera_audio = false;
    bool linear_timeline = false;
    QString export_path;
};

// The template with its eight slots %1 to %8.
QString export_summary_template();
QString name_rule_display(ExportNameRule rule);
QString metadata_rule_display(ExportMetaDataRule rule);
// "<platform> <major.minor.micro>", fixed when the program is built.
QString build_environment_text();
QString build_export_summary(const ExportSummaryValues& values);
// The values of now: the saved sync settings and the bridge's keep-camera-audio flag.
ExportSummaryValues current_export_summary_values(const QString& export_path);

}  // namespace clavory
