#include "define/dates.h"

#include <array>
#include <ctime>
// GCC 12 reports -Wmaybe-uninitialized inside the standard regex automaton when
// sanitizers instrument it (a false positive of the header, not of this code).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <stdexcept>

namespace {

// The container and exiftool forms are at most 27 characters long, and an ISO date with
// its zone fits easily in 64; blanks around it aside, nothing longer is a date. Longer
// texts are not handed to the regular expression engine, whose backtracking recurses
// once per character and overflows the stack on a hostile tag of some 100 kB.
constexpr std::size_t kMaxFixedFormText = 32;
constexpr std::size_t kMaxIsoText = 256;

// Container and exiftool date forms, matched against the whole text.
const std::regex& containerUtcForm()
{
    static const std::regex re(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}).000000Z)");
    return re;
}
const std::regex& exifZonedForm()
{
    static const std::regex re(R"((\d{4}):(\d{2}):(\d{2}) (\d{2}):(\d{2}):(\d{2})([+-]\d{2}):(\d{2}))");
    return re;
}
const std::regex& exifPlainForm()
{
    static const std::regex re(R"((\d{4}):(\d{2}):(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
    return re;
}
const std::regex& exifMillisecondForm()
{
    static const std::regex re(R"((\d{4}):(\d{2}):(\d{2}) (\d{2}):(\d{2}):(\d{2}).(\d{3}))");
    return re;
}
const std::regex& isoForm()
{
    static const std::regex re(
        R"(^\s*(\d{4})[-:](\d{2})[-:](\d{2})(?:[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:\s*(Z|[+-]\d{2}:?\d{2}))?)?\s*$)");
    return re;
}

// YYYY-MM-DD HH:MM:SS from the first six groups of a match.
std::string displayForm(const std::smatch& m)
{
    return m.str(1) + "-" + m.str(2) + "-" + m.str(3) + " " + m.str(4) + ":" + m.str(5) + ":" + m.str(6);
}

bool isLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int month)
{
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int toInt(const std::ssub_match& group)
{
    return std::stoi(group.str());
}

}  // namespace

std::string ParseDateTime(const std::string& text)
{
    if (text.size() > kMaxFixedFormText) return text;
    std::smatch m;
    for (const std::regex* form : {&containerUtcForm(), &exifZonedForm(), &exifPlainForm(), &exifMillisecondForm()})
        if (std::regex_match(text, m, *form)) return displayForm(m);
    return text;
}

std::string formatExifDate(const std::string& text)
{
    if (text.size() > kMaxFixedFormText) return text;
    std::smatch m;
    for (const std::regex* form : {&exifPlainForm(), &exifZonedForm(), &exifMillisecondForm()}) {
        if (!std::regex_match(text, m, *form)) continue;
        if (toInt(m[1]) == 0 || toInt(m[2]) == 0 || toInt(m[3]) == 0) return {};
        return displayForm(m);
    }
    return text;
}

std::optional<ParsedDateTime> parseIsoDateTime(const std::string& text)
{
    using sync_timecode::Time;
    if (text.size() > kMaxIsoText) return std::nullopt;
    std::smatch m;
    if (!std::regex_match(text, m, isoForm())) return std::nullopt;

    const int year = toInt(m[1]);
    const int month = toInt(m[2]);
    const int day = toInt(m[3]);
    const bool hasTime = m[4].matched;
    const int hour = hasTime ? toInt(m[4]) : 0;
    const int minute = hasTime ? toInt(m[5]) : 0;
    const int second = hasTime ? toInt(m[6]) : 0;
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    try {
        Time fraction;
        if (m[7].matched) {
            const std::string digits = m.str(7);
            int64_t scale = 1;
            for (std::size_t i = 0; i < digits.size(); ++i) scale *= 10;
            fraction = Time(std::stoll(digits), scale);
        }

        std::tm local{};
        time_t instant = 0;
        if (m[8].matched) {
            const std::string zone = m.str(8);
            int64_t offset = 0;
            if (zone != "Z") {
                const int zoneHours = std::stoi(zone.substr(1, 2));
                const int zoneMinutes = std::stoi(zone.substr(zone.size() - 2));
                if (zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
                offset = (int64_t{zoneHours} * 60 + zoneMinutes) * 60;
                if (zone[0] == '-') offset = -offset;
            }
            instant = static_cast<time_t>(daysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 +
                                          int64_t{minute} * 60 + second - offset);
            if (!::localtime_r(&instant, &local)) return std::nullopt;
        } else {
            // Local wall-clock time: it must exist in the local zone, so a time skipped by a
            // daylight-saving change does not round-trip and is refused.
            std::tm fields{};
            fields.tm_year = year - 1900;
            fields.tm_mon = month - 1;
            fields.tm_mday = day;
            fields.tm_hour = hour;
            fields.tm_min = minute;
            fields.tm_sec = second;
            fields.tm_isdst = -1;
            instant = std::mktime(&fields);
            if (!::localtime_r(&instant, &local)) return std::nullopt;
            if (local.tm_year != year - 1900 || local.tm_mon != month - 1 || local.tm_mday != day ||
                local.tm_hour != hour || local.tm_min != minute || local.tm_sec != second)
                return std::nullopt;
        }

        ParsedDateTime result;
        result.localDay = daysFromCivil(int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday);
        result.utcInstant = Time(static_cast<int64_t>(instant), 1) + fraction;
        result.localTimeOfDay =
            Time(int64_t{local.tm_hour} * 3600 + int64_t{local.tm_min} * 60 + local.tm_sec, 1) + fraction;
        return result;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<ParsedDateTime> parseCreationDate(const std::string& text, const std::string& fallback)
{
    if (auto parsed = parseIsoDateTime(text)) return parsed;
    return parseIsoDateTime(fallback);
}
