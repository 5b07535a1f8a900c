#pragma once
// Writes the last sync result as an xmeml version 4 timeline (Premiere Pro or Final Cut Pro 7).

#include <cstdint>
#include <memory>
#include <string>

#include "define/records.h"

class XmlTimelineMaker {
public:
    // type 0: Premiere Pro, 1: Final Cut Pro 7.
    explicit XmlTimelineMaker(int32_t type);
    ~XmlTimelineMaker();
    XmlTimelineMaker(const XmlTimelineMaker&) = delete;
    XmlTimelineMaker& operator=(const XmlTimelineMaker&) = delete;

    // True when the file was saved. The document replaces the file at path only
    // once it is complete; on failure an existing file stays as it was. Rates
    // outside the rate table raise std::invalid_argument ("unsupported export
    // edit rate", "unsupported export timecode rate", "invalid XML timecode rate").
    bool write(const std::string& path, const std::string& name, const SyncInfo& syncInfo, float fps, bool isDF,
               int32_t audioRate, int32_t width, int32_t height, bool includeSyncedClips, bool isLinearTimeMode);
    // Why the last write could not save the document; empty when it could.
    const std::string& saveError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
