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

// The text between the last folder separator and the first occurrence of the extension.
std::string compositionName(const std::string& path, std::string::size_type ext)
{
    const auto sep = path.find_last_of("/\\");
    if (sep == std::string::npos || sep > ext) return path.substr(0, ext);
    return path.substr(sep + 1, ext - sep - 1);
}

constexpr int kDaVinciVersion = 100;

}  // namespace

int Vantor::saveAsAAF(const std::string& filePath, float compositionRate, bool isDF, int type)
{
    int result = -1;
    bool fileOpen = false;
    try {
        LOG_INFO("path: {} fps: {} isDF: {} type: {}", filePath, compositionRate, isDF, type);
        const auto ext = filePath.find(".aaf");
        if (ext == std::string::npos) {
            LOG_WARN("isn't aaf file");
            return -1;
        }
        const std::string name = compositionName(filePath, ext);
        if (aafWriter) {
            result = aafWriter->newFile(filePath, std::nullopt, std::nullopt, std::nullopt);
            fileOpen = result >= 0;
            if (result >= 0) {
                result = aafWriter->writeData(syncInfo, name, compositionRate, setting.isLinearTimeMode, isDF,
                                              type != 0 ? 1 : 0);
                if (result >= 0) {
                    fileOpen = false;
                    result = aafWriter->close();
                }
            }
        }
        LOG_INFO("finish error_code: {}", result);
        return result;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    // Leave the one writer ready for the next export.
    if (fileOpen && aafWriter) {
        try {
            aafWriter->close();
        } catch (...) {
            LOG_ERROR("Exception!!!!");
        }
    }
    Log::flush();
    return -1;
}

int Vantor::saveAsFcpXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                         bool isInterlacedScanning, int version, bool includeSyncedClips)
{
    try {
        LOG_INFO("path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} vesion: {} "
                 "includeSyncedClips: {}",
                 filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, version, includeSyncedClips);
        const auto ext = filePath.find(".fcpxml");
        if (ext == std::string::npos) {
            LOG_WARN("not fcpxml");
            return -1;
        }
        const std::string name = compositionName(filePath, ext);
        FcpXMLMaker maker(version);
        maker.writeResource(syncInfo, name, width, height, fps, setting.isLinearTimeMode, isDF, isInterlacedScanning);
        maker.writeLibrary(syncInfo, name, fps, audioRate, setting.isLinearTimeMode, includeSyncedClips);
        return maker.save(filePath) ? 0 : -1;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    Log::flush();
    return -1;
}

int Vantor::saveAsDaVinci(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                          bool isInterlacedScanning, bool includeSyncedClips)
{
    try {
        LOG_INFO("path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} isInterlacedScanning: {} vesion: "
                 "Davinci includeSyncedClips: {}",
                 filePath, fps, width, height, audioRate, isDF, isInterlacedScanning, includeSyncedClips);
        const auto ext = filePath.find(".fcpxml");
        if (ext == std::string::npos) {
            LOG_WARN("not fcpxml");
            return -1;
        }
        const std::string name = compositionName(filePath, ext);
        FcpXMLMaker maker(kDaVinciVersion);
        maker.writeResource(syncInfo, name, width, height, fps, setting.isLinearTimeMode, isDF, isInterlacedScanning);
        maker.writeLibrary(syncInfo, name, fps, audioRate, setting.isLinearTimeMode, includeSyncedClips);
        return maker.save(filePath) ? 0 : -1;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    Log::flush();
    return -1;
}

int Vantor::saveAsXML(const std::string& filePath, float fps, int width, int height, int audioRate, bool isDF,
                      int type, bool includeSyncedClips)
{
    try {
        const std::string narrowPath = Utf8ToAnsi(filePath);
        LOG_INFO("path: {} fps: {} width: {} height: {} audioRate: {} isDF: {} type: {} includeSyncedClips: {}",
                 narrowPath, fps, width, height, audioRate, isDF, type, includeSyncedClips);
        const auto ext = filePath.find(".xml");
        if (ext == std::string::npos) return -1;
        const std::string name = compositionName(filePath, ext);
        XmlTimelineMaker maker(type);
        return maker.write(narrowPath, name, syncInfo, fps, isDF, audioRate, width, height, includeSyncedClips,
                           setting.isLinearTimeMode)
                   ? 0
                   : -1;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    Log::flush();
    return -1;
}
