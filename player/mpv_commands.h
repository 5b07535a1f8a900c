#pragma once
// libmpv's "loadfile" command in the form the running libmpv takes, the
// number text libmpv is given for times, and the reading of libmpv's
// "command-list" and "playlist" replies. Pure functions.

#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QVariant>

namespace clavory {

// Per-file mpv options in the order they were added (name, value).
using FileOptions = QList<std::pair<QString, QString>>;

// The shortest decimal text that reads back as the same double: positional
// with at least one decimal ("3.0", "12.5") from 1e-4 up to 1e16, otherwise
// with an exponent of at least two digits ("1e-05", "2.5e+16"); "nan", "inf",
// "-inf" for the values that are not finite.
QString mpv_number_text(double value);

// ["loadfile", path] without options; otherwise ["loadfile", path, "replace",
// (-1 when the index is taken,) {options}]. A start becomes the option
// "start", replacing one that file_options carried.
QVariantList loadfile_command(const QString& filepath, std::optional<double> start = std::nullopt,
                              const FileOptions& file_options = {}, bool supports_playlist_index = false);

// From the value of "command-list": true when "loadfile" takes url, flags,
// index, options; false for url, flags, options; no answer for anything else.
std::optional<bool> loadfile_supports_playlist_index(const QVariant& command_list);

// Whether the value of "playlist" holds exactly one entry, a map whose "id" is
// `playlist_entry_id`: the failing entry is the file the player holds now.
bool playlist_is_single_entry(const QVariant& playlist, qint64 playlist_entry_id);

}  // namespace clavory
