#pragma once
// Creation dates: display normalisation of container and exiftool dates, and
// parsing of a date text into an exact instant with its local day and time of day.

#include <cstdint>
#include <optional>
#include <string>

#include "define/exact_time.h"

struct ParsedDateTime {
    int64_t localDay = 0;                 // days since 1970-01-01 of the local calendar date
    sync_timecode::Time utcInstant;       // seconds since the epoch, UTC, exact
    sync_timecode::Time localTimeOfDay;   // seconds since local midnight
};

std::string ParseDateTime(const std::string& text);
std::string formatExifDate(const std::string& text);
std::optional<ParsedDateTime> parseIsoDateTime(const std::string& text);
std::optional<ParsedDateTime> parseCreationDate(const std::string& text, const std::string& fallback);
