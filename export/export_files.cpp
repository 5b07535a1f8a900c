/*
 * Supplies two file helpers: random parts for file names and the conversion of a Qt path for
 * std::filesystem.
 */
#include "export/export_files.h"

#include <random>

#include <QFile>

namespace clavory {

QString random_name_part()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive: 37 characters plus the terminating null give 38, so the last
    // index is 36.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(alphabet) - 2));
    QString part;
    for (int i = 0; i < 8; ++i) part.append(QLatin1Char(alphabet[pick(generator)]));
    return part;
}

std::filesystem::path native_fs_path(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace clavory
