#pragma once
// Broadcast-wave timing: reads the bext time reference, the fmt sample rate and
// the timecode rate (bext description speed keys or iXML SPEED) straight from a
// RIFF or RF64 WAVE file and turns them into a BwfTimecodeResult. Never raises:
// every problem ends as the result's status word.

#include <optional>
#include <string>
#include <string_view>

#include "define/byte_source.h"
#include "define/records.h"

// Reads the file at path (UTF-8).
BwfTimecodeResult readBwfTimecode(const std::string& path);
// The same over any byte source (used for files and for in-memory checks).
BwfTimecodeResult readBwfTimecode(const media_bytes::ByteSource& source);

// Finds the timecode rate in a bext description ("sSPEED=025.00-ND" and the other
// speed keys, one per line); writes bextSpeed, conflict and warning of result.
std::optional<TimecodeRate> parseBextSpeed(const std::string& description, BwfTimecodeResult& result);

// The text without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string trimWhitespace(std::string_view text);

// Appends entry to a "; "-joined warning list.
void appendWarning(std::string& warning, const std::string& entry);
