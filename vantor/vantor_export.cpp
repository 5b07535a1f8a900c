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
// errors, the log is flushed and the export reports -1.
template <typename Body>
int guardedExport(const char* function, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        LOG_ERROR_AS(function, "Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR_AS(function, "Exception!!!!");
    }
    Log::flush();
    return -1;
}

// Both FCPXML flavours: check the target, name the document after it and write it.
// function names the entry point in the log lines.
int writeFcpxml(const char* function, const SyncInfo& syncInfo, const SyncSetting& setting, int version,
                const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                bool isInterlacedScanning, bool includeSyncedClips)
{
    if (filePath.find(".fcpxml") == std::string::npos) {
        LOG_WARN_AS(function, "not fcpxml");
        return -1;
    }
    const std::string name = CompositionNameFromPath(filePath, ".fcpxml");
    FcpXMLMaker maker(version);
    maker.writeResource(syncInfo, name, width, height, fps, setting.isLinearTimeMode, isDF, isInterlacedScanning);
    maker.writeLibrary(syncInfo, name, fps, audioRate, setting.isLinearTimeMode, includeSyncedClips);
    return maker.save(filePath) ? 0 : -1;
}

}  // namespace

int Vantor::saveAsAAF(const std::string& filePath, float compositionRate, bool isDF, int type)
{
    bool fileOpen = false;
    const int result = guardedExport(__func__, [&] {
        int code = -1;
        LOG_INFO("path: {} fps: {} isDF: {} type: {}", filePath, compositionRate, isDF, type);
        if (filePath.find(".aaf") == std::string::npos) {
            LOG_WARN("isn't aaf file");
            return -1;
        }
        const std::string name = CompositionNameFromPath(filePath, ".aaf");
        if (aafWriter) {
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
        }
        LOG_INFO("finish error_code: {}", code);
        return code;
    });
    // Leave the one writer ready for the next export.
    if (fileOpen && aafWriter) guardedExport(__func__, [&] { return aafWriter->close(); });
    return result;
}

int Vantor::saveAsFcpXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                         bool isInterlacedScanning, int version, bool includeSyncedClips)
{
    // Inside the lambda __func__ would name the lambda, not the entry point.
    const char* function = __func__;
    return guardedExport(function, [&] {
        LOG_INFO_AS(function,
                    "path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} "
                    "vesion: {} includeSyncedClips: {}",
                    filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, version, includeSyncedClips);
        return writeFcpxml(function, syncInfo, setting, version, filePath, fps, width, height, audioRate, isDF,
                           isInterlacedScanning, includeSyncedClips);
    });
}

int Vantor::saveAsDaVinci(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                          bool isInterlacedScanning, bool includeSyncedClips)
{
    const char* function = __func__;
    return guardedExport(function, [&] {
        LOG_INFO_AS(function,
                    "path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} "
                    "vesion: Davinci includeSyncedClips: {}",
                    filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, includeSyncedClips);
        return writeFcpxml(function, syncInfo, setting, kDaVinciVersion, filePath, fps, width, height, audioRate,
                           isDF, isInterlacedScanning, includeSyncedClips);
    });
}

int Vantor::saveAsXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                      int type, bool includeSyncedClips)
{
    return guardedExport(__func__, [&] {
        const std::string narrowPath = Utf8ToAnsi(filePath);
        LOG_INFO("path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} type: {} includeSyncedClips: {}",
                 narrowPath, fps, width, height, audioRate, isDF, type, includeSyncedClips);
        if (filePath.find(".xml") == std::string::npos) return -1;
        const std::string name = CompositionNameFromPath(filePath, ".xml");
        XmlTimelineMaker maker(type);
        return maker.write(narrowPath, name, syncInfo, fps, isDF, audioRate, width, height, includeSyncedClips,
                           setting.isLinearTimeMode)
                   ? 0
                   : -1;
    });
}
