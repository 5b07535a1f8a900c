#pragma once
// Builds one FCPXML document (1.5, 1.6, 1.7 or the DaVinci flavour) for one export.

#include <cstdint>
#include <memory>
#include <string>

#include "define/records.h"

class FcpXMLMaker {
public:
    // version 0, 1, 2 = FCPXML 1.5, 1.6, 1.7; 100 = the DaVinci flavour.
    explicit FcpXMLMaker(int32_t version);
    ~FcpXMLMaker();
    FcpXMLMaker(const FcpXMLMaker&) = delete;
    FcpXMLMaker& operator=(const FcpXMLMaker&) = delete;

    void writeResource(const SyncInfo& syncInfo, const std::string& name, int32_t width, int32_t height, float fps,
                       bool isLinearTimeMode, bool isDF, bool isInterlacedScanning);
    void writeLibrary(const SyncInfo& syncInfo, const std::string& name, float fps, int32_t audioRate,
                      bool isLinearTimeMode, bool includeSyncedClips);
    bool save(const std::string& filePath);
    // Why the last save failed; empty when it did not.
    const std::string& saveError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
