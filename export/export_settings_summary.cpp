/*
 * Turns a snapshot of the export settings into one block of rich text.
 * current_export_summary_values collects the snapshot from the configuration manager and the
 * bridge, and build_export_summary puts it into the template with the help of the two display
 * functions and the environment text. The formatting works on the plain struct alone, so it can be
 * run with made-up values and without either singleton.
 */
#include "export/export_settings_summary.h"

#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"

namespace clavory {

QString export_summary_template()
{
    // build_export_summary fills the slots by position, so a line that is added, removed or moved
    // here needs the same change in its argument list. The creation date and MXF importer lines
    // are fixed text and follow no setting. A percent sign followed by a digit in a new style
    // would be taken for a slot.
    return QStringLiteral(
        "<div><style>"
        "* { margin: 0; padding: 0; }"
        ".title { color: rgba(89, 89, 89, 1); font-size: 14px; line-height: 18px; font-weight: 900; }"
        ".content { color: rgba(153, 152, 147, 1); font-size: 12px; line-height: 15px; }"
        ".fileContent { line-height: 18px; }"
        "</style>"
        "<p class=\"title\">Software Environment</p>"
        "<p class=\"content\" style=\"margin-top: 8px;\">Clavory V1.0, %1</p>"
        "<p class=\"title\" style=\"margin-top: 20px;\">File Information</p>"
        "<p class=\"content fileContent\" style=\"margin-top: 8px;\">"
        "Metadata processing: %2<br>"
        "Synchronized clip naming: %3<br>"
        "Add sync-info suffixes: %4<br>"
        "Mute audio timecode: %5<br>"
        "Keep camera audio: %6<br>"
        "Linear Timeline mode: %7<br>"
        "Use File Creation Date to separate footage: TRUE<br>"
        "MXF Importer: Apple Pro Video Formats MXF Importer</p>"
        "<p class=\"title\" style=\"margin-top: 20px;\">Export Path</p>"
        "<p class=\"content\" style=\"margin-top: 8px;\">%8</p></div>");
}

QString name_rule_display(ExportNameRule rule)
{
    switch (rule) {
    case ExportNameRule::VideoName: return QStringLiteral("video");
    case ExportNameRule::AudioName: return QStringLiteral("audio");
    case ExportNameRule::VideoNameAppendAudioName: return QStringLiteral("video + audio");
    // A rule with no case of its own also reads as audio + video, so a new enum value needs a case
    // here to be told apart.
    default: return QStringLiteral("audio + video");
    }
}

QString metadata_rule_display(ExportMetaDataRule rule)
{
    switch (rule) {
    case ExportMetaDataRule::UseVideoDataOnly: return QStringLiteral("video only");
    case ExportMetaDataRule::UseAudioDataOnly: return QStringLiteral("audio only");
    case ExportMetaDataRule::UseAudioButPreserveVideoReel: return QStringLiteral("audio but preserve video reel");
    case ExportMetaDataRule::MergeAudioVideo: return QStringLiteral("merge audio and video");
    case ExportMetaDataRule::UseAudioForNonEcistentVideo: return QStringLiteral("audio for non ecistent video");
    default: return QStringLiteral("video for non existent audio");
    }
}

QString build_environment_text()
{
#if defined(Q_OS_WIN)
    const char* platform = "win32";
#elif defined(Q_OS_MACOS)
    const char* platform = "darwin";
#else
    // Every target that is neither Windows nor macOS reads as linux.
    const char* platform = "linux";
#endif
    // This is the version of the Qt headers the program was compiled with, which can differ from
    // the Qt library loaded at run time.
    return QString::fromLatin1(platform) + QLatin1Char(' ') + QStringLiteral(QT_VERSION_STR);
}

QString build_export_summary(const ExportSummaryValues& values)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
    // One arg call with all eight values replaces the slots in a single pass, so a folder named %2
    // stays as it is. Chained calls would search the values already inserted for slots as well.
    return export_summary_template()
        .arg(build_environment_text().toHtmlEscaped(), metadata_rule_display(values.metadata_rule).toHtmlEscaped(),
             name_rule_display(values.name_rule).toHtmlEscaped(), flag(values.add_suffix),
             flag(values.mute_audio_timecode), flag(values.keep_camera_audio), flag(values.linear_timeline),
             values.export_path.toHtmlEscaped());
}

ExportSummaryValues current_export_summary_values(const QString& export_path)
{
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    // Each field is set below. A field added to the struct needs its line here too, or the summary
    // shows the struct's default instead of the setting.
    ExportSummaryValues values;
    values.metadata_rule = settings.metadata_rule();
    values.name_rule = settings.name_rule();
    values.add_suffix = settings.add_suffix_enabled();
    values.mute_audio_timecode = settings.mute_audio_timecode_enabled();
    values.keep_camera_audio = VantorWrapper::instance().is_keep_camera_audio();
    values.linear_timeline = settings.linear_timeline_mode_enabled();
    values.export_path = export_path;
    return values;
}

}  // namespace clavory
