/*
 * Splits file names, finds unused ones and checks the form of e-mail addresses. The search for a
 * free name splits once and tries numbered variants on disk.
 */
#include "common/utils/file_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace clavory {

std::pair<QString, QString> split_extension(const QString& path)
{
    // Without a separator this is -1, so the component starts at index 0.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > separator) {
        // Leading dots alone make no extension: ".profile" stays whole, while "a.tar.gz" gives
        // "a.tar" and ".gz".
        for (qsizetype i = separator + 1; i < dot; ++i)
            if (path[i] != QLatin1Char('.')) return {path.left(dot), path.mid(dot)};
    }
    return {path, QString()};
}

QString generate_unique_file_name(const QString& file_name)
{
    const auto [base, extension] = split_extension(file_name);
    QString candidate = file_name;
    for (qint64 counter = 1; QFileInfo::exists(candidate); ++counter)
        candidate = base + QLatin1Char('(') + QString::number(counter) + QLatin1Char(')') + extension;
    return candidate;
}

bool validate_email(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(email).hasMatch();
}

}  // namespace clavory
