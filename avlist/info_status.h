#pragma once
// The state of a clip's timecode, video and audio rows, and the colours of
// their dots.

#include <map>

#include <QString>

namespace clavory {

// Success: present and in use; Pending: present but another one wins; Failed: missing.
namespace InfoStatus {
inline constexpr int Failed = 0;
inline constexpr int Success = 1;
inline constexpr int Pending = 2;
}  // namespace InfoStatus

inline const std::map<int, QString>& status_colors()
{
    static const std::map<int, QString> colors{
        {InfoStatus::Failed, QStringLiteral("#FE4843")},
        {InfoStatus::Success, QStringLiteral("#0ACC6B")},
        {InfoStatus::Pending, QStringLiteral("#FFBF00")},
    };
    return colors;
}

// The colour of a status; an unknown status is drawn as missing.
inline QString status_color(int status)
{
    const auto found = status_colors().find(status);
    return found != status_colors().end() ? found->second : status_colors().at(InfoStatus::Failed);
}

}  // namespace clavory
