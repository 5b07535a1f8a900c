#pragma once
// Small helpers every part of the FCPXML writer shares: attribute writing that
// always yields well-formed XML, time text in both directions and frame-grid
// arithmetic on exact times.

#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "define/exact_time.h"
#include "define/frame_rate.h"

namespace fcpxml {

using sync_timecode::Rate;
using sync_timecode::Time;

// Percent-encodes the control bytes (below 0x20, and 0x7F) that a URL path may
// still hold, so that the encoded path stays both resolvable and well-formed.
std::string encodeControlBytes(std::string_view text);

// Sets the attribute (appending it when missing, replacing its value otherwise);
// text values pass through XmlSafeText.
pugi::xml_attribute setAttr(pugi::xml_node node, const char* name, std::string_view value);
pugi::xml_attribute setAttr(pugi::xml_node node, const char* name, int64_t value);
pugi::xml_attribute setTime(pugi::xml_node node, const char* name, const Time& time);

// "N/Ds" of the reduced fraction; zero is "0/1s".
std::string timeText(const Time& time);

// Reads "N/Ds" or "Ns"; an empty or missing value is 0. Raises the exact-time
// errors for a zero denominator.
Time parseTimeText(std::string_view text);
Time parseTimeAttr(const pugi::xml_node& node, const char* name);

// Nearest frame boundary of the rate, halves away from zero.
Time snapToFrames(const Time& time, const Rate& rate);
// Largest frame boundary at or before, smallest at or after the time.
Time floorToFrame(const Time& time, const Rate& rate);
Time ceilToFrame(const Time& time, const Rate& rate);
// True when the time is a whole number of frames of the rate.
bool onFrameGrid(const Time& time, const Rate& rate);

// How far a piece of video that starts `rel` into its media and plays `length` of it
// moves to start on a whole frame of the media: to the nearest frame, or to the frame
// before when the nearest one would make it play past `available` (the media's length).
Time mediaGridShift(const Time& rel, const Time& length, const Time& available, const Rate& mediaRate);

// The lowest "lane" among the node's children of the given name (0 when none
// carries one); with name null, among all element children.
int64_t lowestLane(const pugi::xml_node& node, const char* childName);

inline const Time kOneMillisecond{1, 1000};
inline const Time kGapStart{3600, 1};

}  // namespace fcpxml
