#pragma once
// A free name for an export, and the form of an e-mail address.

#include <utility>

#include <QString>

namespace clavory {

// (base, extension) under Windows rules ("\" and "/" separate components): the
// extension runs from the last component's last "." to its end, dot included,
// when some other character than "." comes before that dot in the component.
std::pair<QString, QString> split_extension(const QString& path);

// `file_name` when nothing exists there, else the first of base(1)ext, base(2)ext,
// ... at which nothing exists. It only looks; nothing is created or reserved.
QString generate_unique_file_name(const QString& file_name);

// True when the text has the form of an e-mail address (ASCII local part, "@",
// a domain ending in "." and two or more letters; one final line break is allowed).
bool validate_email(const QString& email);

}  // namespace clavory
