#pragma once
// The last step of an FCPXML 1.5 to 1.7 export: moves every edit of the finished
// document onto the frame grid of its container's format, keeps every clip inside
// its asset's source range and restructures audio into forms Final Cut accepts.

#include <cstdint>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "define/exact_time.h"

namespace fcpxml {

// exactDurations: asset id -> the exact duration of its file's video stream.
// Raises std::out_of_range for a container or clip whose format has no table rate
// (and no usable "format_0") or an mc-clip whose media was not conformed, and
// std::invalid_argument "Final Cut source range exceeds asset".
void conformFcpxmlTimes(pugi::xml_node root, int32_t version, const sync_timecode::Time& syncStart,
                        bool offsetsCarrySyncStart, const std::map<std::string, sync_timecode::Time>& exactDurations);

}  // namespace fcpxml
