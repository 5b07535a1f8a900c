/*
 * Runs a save step against a hidden staging folder, repairs what it wrote and moves the finished
 * document over the target. The folder is created first, next to the target, so that the last step
 * is a rename within one file system. A failure in saving, repairing or renaming goes through one
 * handler that removes the folder and passes the exception on.
 */
#include "export/fcpxml_export.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "export/export_files.h"

namespace clavory {

namespace {

QString create_staging_folder(const QDir& folder)
{
    if (!folder.exists()) throw std::runtime_error("The export folder does not exist");
    // A name that is already taken leads to another try, at most 100 in all.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder.filePath(QStringLiteral(".fcpxml-") + random_name_part());
        if (QFileInfo::exists(candidate)) continue;
        if (folder.mkdir(QFileInfo(candidate).fileName())) {
            QFile::setPermissions(candidate, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return candidate;
        }
        // mkdir can also fail because the name appeared after the check above; only a failure with
        // the name still free is final.
        if (!QFileInfo::exists(candidate)) throw std::runtime_error("Cannot create a staging folder in the export folder");
    }
    throw std::runtime_error("Cannot create a staging folder in the export folder");
}

// Removes the folder with everything in it, read-only entries included.
void remove_staging_folder(const QString& folder)
{
    if (!QFileInfo::exists(folder)) return;
    // Write access is given back first, because read-only entries or folders can block their own
    // removal.
    const QFile::Permissions owner_all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) QFile::setPermissions(entries.next(), owner_all);
    QFile::setPermissions(folder, owner_all);
    std::error_code error;
    std::filesystem::remove_all(native_fs_path(folder), error);
    if (error) throw std::runtime_error("Cannot remove the staging folder: " + error.message());
}

}  // namespace

FcpXmlRepairReport export_fcpxml_atomically(const QString& file_path, const std::function<int(const QString&)>& save)
{
    const QFileInfo target(file_path);
    const QString staging = create_staging_folder(target.absoluteDir());
    // Keeps the target's file name, so the save step sees the name the document will finally have.
    const QString staged = QDir::toNativeSeparators(QDir(staging).filePath(target.fileName()));
    FcpXmlRepairReport report;
    try {
        const int status = save(staged);
        if (status != 0) throw std::runtime_error("Final Cut export failed: SDK returned " + std::to_string(status));
        // Repaired while still staged, so a document that cannot be parsed or rewritten never
        // reaches the target.
        report = repair_fcpxml(staged);
        std::error_code error;
        // Replaces an existing target file in the same step; there is no moment at which it has
        // been deleted first.
        std::filesystem::rename(native_fs_path(staged), native_fs_path(target.absoluteFilePath()), error);
        if (error) throw std::runtime_error("Cannot publish the FCPXML file: " + error.message());
    } catch (...) {
        remove_staging_folder(staging);
        throw;
    }
    // Outside the try block, so a failing removal does not enter the handler and start a second
    // one.
    remove_staging_folder(staging);
    return report;
}

}  // namespace clavory
