/*
 * Writes the numbers and the loadfile command given to libmpv, and reads its replies.
 * loadfile_supports_playlist_index finds out from the command list which argument layout applies,
 * and its answer is meant for the flag of loadfile_command. The readers check the type of each
 * value before using it, so a reply of another shape gives no answer or false.
 */
#include "player/mpv_commands.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <QVariantMap>

namespace clavory {

QString mpv_number_text(double value)
{
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Zero is settled here because -0.0 < 0 is false, and the sign test further down would lose
    // its minus.
    if (value == 0.0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest round-trip digits, read off the scientific form "d.ddde+XX".
    std::array<char, 64> buffer{};
    // 12.5 becomes "1.25e+01", read as digits "125" and exponent 1. The sign is left out here and
    // put back below.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific);
    const std::string text(buffer.data(), result.ptr);
    const auto e_at = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e_at; ++i)
        if (text[i] != '.') digits += text[i];
    const int exponent = std::atoi(text.c_str() + e_at + 1);

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 16) {
        if (exponent >= 0) {
            // The whole part takes exponent + 1 digits: "125" with exponent 1 splits into "12" and
            // "5". For 100 the digits are just "1" with exponent 2, so zeros pad it to "100" and
            // the fraction becomes "0".
            std::string whole = digits.substr(0, std::min<size_t>(digits.size(), size_t(exponent) + 1));
            whole.resize(size_t(exponent) + 1, '0');
            std::string fraction = digits.size() > size_t(exponent) + 1 ? digits.substr(size_t(exponent) + 1) : "0";
            out += whole + "." + fraction;
        } else {
            // 0.00025 has digits "25" and exponent -4, so three zeros go in front of them.
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        // Pads the exponent to two digits, as in "1e-05".
        if (magnitude < 10) out += "0";
        out += std::to_string(magnitude);
    }
    return QString::fromStdString(out);
}

QVariantList loadfile_command(const QString& filepath, std::optional<double> start,
                              const FileOptions& file_options, bool supports_playlist_index)
{
    QVariantList command{QStringLiteral("loadfile"), filepath};
    QVariantMap options;
    for (const auto& [name, value] : file_options) options.insert(name, value);
    // Inserted after file_options, so this start wins over one given there.
    if (start) options.insert(QStringLiteral("start"), mpv_number_text(*start));
    if (options.isEmpty()) return command;
    command << QStringLiteral("replace");
    // Fills the index slot; without it the options map would land where this layout expects the
    // index.
    if (supports_playlist_index) command << qlonglong(-1);
    command << QVariant(options);
    return command;
}

std::optional<bool> loadfile_supports_playlist_index(const QVariant& command_list)
{
    if (command_list.typeId() != QMetaType::QVariantList) return std::nullopt;
    for (const QVariant& entry : command_list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap command = entry.toMap();
        if (command.value(QStringLiteral("name")).toString() != QLatin1String("loadfile")) continue;
        QStringList names;
        const QVariant args = command.value(QStringLiteral("args"));
        if (args.typeId() == QMetaType::QVariantList) {
            for (const QVariant& arg : args.toList()) {
                if (arg.typeId() != QMetaType::QVariantMap) continue;
                const QVariant name = arg.toMap().value(QStringLiteral("name"));
                // A nameless argument matches no known layout.
                names << (name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("\x01"));
            }
        }
        // Names and order must match exactly, since the command passes its arguments by position.
        // The first loadfile entry decides, and an unfamiliar layout gives no answer instead of a
        // guess.
        if (names == QStringList{"url", "flags", "index", "options"}) return true;
        if (names == QStringList{"url", "flags", "options"}) return false;
        return std::nullopt;
    }
    return std::nullopt;
}

bool playlist_is_single_entry(const QVariant& playlist, qint64 playlist_entry_id)
{
    if (playlist.typeId() != QMetaType::QVariantList) return false;
    const QVariantList entries = playlist.toList();
    // A second entry means false even when one of the two has the id asked for.
    if (entries.size() != 1 || entries.front().typeId() != QMetaType::QVariantMap) return false;
    const QVariant id = entries.front().toMap().value(QStringLiteral("id"));
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    // A missing or non-numeric id leaves ok false, so its converted value of 0 can't match an
    // entry id of 0.
    return id.isValid() && ok && value == playlist_entry_id;
}

}  // namespace clavory
