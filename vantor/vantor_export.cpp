// The four export entry points: each checks the target path, takes the composition name
// from it and drives the matching writer with the last sync result.

#include <optional>
#include <string>

#include "aafwriter/aaf_writer.h"
#include "define/log.h"
#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker.h"
#include "vantor.h"
#include "xmeml/xml_timeline_maker.h"

namespace {

constexpr int kDaVinciVersion = 100;

// Runs the body of one export. Any error it raises is logged the way the facade logs
// errors, the log is flushed and the export reports -1; its text becomes the reason.
// The body fills reason itself when it refuses or fails without raising.
template <typename Body>
int guardedExport(const char* function, std::string& reason, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        LOG_ERROR_AS(function, "Exception!!!! {}", e.what());
        if (reason.empty()) reason = e.what();
    } catch (...) {
        LOG_ERROR_AS(function, "Exception!!!!");
        if (reason.empty()) reason = "unexpected error";
    }
    Log::flush();
    return -1;
}

// The message of a failed export: the kind, the target and the reason.
std::string exportFailure(const char* kind, const std::string& filePath, const std::string& reason)
{
    return std::string(kind) + " export to " + filePath + " failed: " +
           (reason.empty() ? std::string("unknown reason") : reason);
}

// Both FCPXML flavours: check the target, name the document after it and write it.
// function names the entry point in the log lines.
int writeFcpxml(const char* function, const SyncInfo& syncInfo, const SyncSetting& setting, int version,
                const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                bool isInterlacedScanning, bool includeSyncedClips, std::string& reason)
{
    if (filePath.find(".fcpxml") == std::string::npos) {
        LOG_WARN_AS(function, "not fcpxml");
        reason = "the file name has no .fcpxml extension";
        return -1;
    }
    const std::string name = CompositionNameFromPath(filePath, ".fcpxml");
    FcpXMLMaker maker(version);
    maker.writeResource(syncInfo, name, width, height, fps, setting.isLinearTimeMode, isDF, isInterlacedScanning);
    maker.writeLibrary(syncInfo, name, fps, audioRate, setting.isLinearTimeMode, includeSyncedClips);
    if (maker.save(filePath)) return 0;
    reason = maker.saveError().empty() ? "the document could not be written" : maker.saveError();
    return -1;
}

}  // namespace

void Vantor::finishExport(const char* function, const char* kind, const std::string& filePath, int result,
                          const std::string& reason)
{
    std::string message;
    if (result < 0) {
        message = exportFailure(kind, filePath, reason);
        LOG_WARN_AS(function, "EXPORT_FAILED {}", message);
    }
    std::lock_guard lock(fileMapMutex);
    exportError = std::move(message);
}

std::string Vantor::lastExportError() const
{
    std::lock_guard lock(fileMapMutex);
    return exportError;
}

int Vantor::saveAsAAF(const std::string& filePath, float compositionRate, bool isDF, int type)
{
    const char* function = __func__;
    bool fileOpen = false;
    bool writerUsed = false;
    std::string reason;
    int result = guardedExport(function, reason, [&] {
        int code = -1;
        LOG_INFO_AS(function, "path: {} fps: {} isDF: {} type: {}", filePath, compositionRate, isDF, type);
        if (filePath.find(".aaf") == std::string::npos) {
            LOG_WARN_AS(function, "isn't aaf file");
            reason = "the file name has no .aaf extension";
            return -1;
        }
        const std::string name = CompositionNameFromPath(filePath, ".aaf");
        if (aafWriter) {
            writerUsed = true;
            code = aafWriter->newFile(filePath, std::nullopt, std::nullopt, std::nullopt);
            fileOpen = code >= 0;
            if (code >= 0) {
                code = aafWriter->writeData(syncInfo, name, compositionRate, setting.isLinearTimeMode, isDF,
                                            type != 0 ? 1 : 0);
                if (code >= 0) {
                    fileOpen = false;
                    code = aafWriter->close();
                }
            }
        } else {
            reason = "the AAF writer could not be set up";
        }
        LOG_INFO_AS(function, "finish error_code: {}", code);
        return code;
    });
    // The writer's own account names the media file or the AAF file the failure concerns.
    if (result < 0 && writerUsed && !aafWriter->lastError().empty()) {
        reason = aafWriter->lastError();
        // The target is named once, in front.
        if (reason.rfind(filePath + ": ", 0) == 0) reason.erase(0, filePath.size() + 2);
    }
    // Leave the one writer ready for the next export.
    if (fileOpen && aafWriter) {
        std::string ignored;
        guardedExport(function, ignored, [&] { return aafWriter->close(); });
    }
    finishExport(function, "AAF", filePath, result, reason);
    return result;
}

int Vantor::saveAsFcpXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                         bool isInterlacedScanning, int version, bool includeSyncedClips)
{
    // Inside the lambda __func__ would name the lambda, not the entry point.
    const char* function = __func__;
    std::string reason;
    const int result = guardedExport(function, reason, [&] {
        LOG_INFO_AS(function,
                    "path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} "
                    "vesion: {} includeSyncedClips: {}",
                    filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, version, includeSyncedClips);
        return writeFcpxml(function, syncInfo, setting, version, filePath, fps, width, height, audioRate, isDF,
                           isInterlacedScanning, includeSyncedClips, reason);
    });
    finishExport(function, "FCPXML", filePath, result, reason);
    return result;
}

int Vantor::saveAsDaVinci(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                          bool isInterlacedScanning, bool includeSyncedClips)
{
    const char* function = __func__;
    std::string reason;
    const int result = guardedExport(function, reason, [&] {
        LOG_INFO_AS(function,
                    "path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} "
                    "vesion: Davinci includeSyncedClips: {}",
                    filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, includeSyncedClips);
        return writeFcpxml(function, syncInfo, setting, kDaVinciVersion, filePath, fps, width, height, audioRate,
                           isDF, isInterlacedScanning, includeSyncedClips, reason);
    });
    finishExport(function, "DaVinci FCPXML", filePath, result, reason);
    return result;
}

int Vantor::saveAsXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                      int type, bool includeSyncedClips)
{
    const char* function = __func__;
    std::string reason;
    const int result = guardedExport(function, reason, [&] {
        const std::string narrowPath = Utf8ToAnsi(filePath);
        LOG_INFO_AS(function,
                    "path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} type: {} includeSyncedClips: {}",
                    narrowPath, fps, width, height, audioRate, isDF, type, includeSyncedClips);
        if (filePath.find(".xml") == std::string::npos) {
            reason = "the file name has no .xml extension";
            return -1;
        }
        const std::string name = CompositionNameFromPath(filePath, ".xml");
        XmlTimelineMaker maker(type);
        if (maker.write(narrowPath, name, syncInfo, fps, isDF, audioRate, width, height, includeSyncedClips,
                        setting.isLinearTimeMode))
            return 0;
        reason = maker.saveError().empty() ? "the document could not be written" : maker.saveError();
        return -1;
    });
    finishExport(function, "xmeml", filePath, result, reason);
    return result;
}
