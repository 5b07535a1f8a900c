/*
 * Rewrites the media URLs of an FCPXML file into one spelling and puts the result back in place of
 * the file. repair_fcpxml reads and parses the whole file, passes each asset's src through
 * canonical_file_url and counts the changed values; only a count above zero leads to a write. A
 * path is percent-decoded and then encoded again, so a second repair finds nothing left to change.
 * write_tree_atomically serializes the tree and goes through a temporary file, a flush to disk and
 * a rename, so the target is replaced in one step.
 */
#include "export/fcpxml_compat.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "export/export_files.h"

namespace clavory {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, so percent_decode can test and
// convert with the same function.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and two hex digits become the byte they name; anything else stays.
QByteArray percent_decode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it is. "%2F" gives
        // 2 * 16 + 15 = 47, the byte of "/".
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out.append(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            // Steps over the two digits. Decoding is a single pass: "%2541" becomes "%41", not
            // "A".
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QByteArray percent_encode(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; the unsigned value keeps both
        // digit indexes within 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '_' || byte == '.' || byte == '-' || byte == '~' || byte == '/' || byte == ':';
        if (kept) {
            out.append(c);
        } else {
            out.append('%');
            out.append(digits[byte >> 4]);
            out.append(digits[byte & 0x0F]);
        }
    }
    return out;
}

// Decoding first makes "a b" and "a%20b" both end as "a%20b"; encoding alone would turn the second
// into "a%2520b".
QByteArray canonical(const QByteArray& path) { return percent_encode(percent_decode(path)); }

// Letter, colon and separator are all required, so "C:clip.mov", which is relative to the drive's
// current folder, does not match.
bool is_drive_path(const QByteArray& value)
{
    if (value.size() < 3) return false;
    const char letter = value[0];
    const bool ascii_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return ascii_letter && value[1] == ':' && (value[2] == '/' || value[2] == '\\');
}

// Appends the text escaped for element content or, with `attribute`, for a
// double-quoted attribute value; other control characters as "&#NN;".
void append_escaped(QByteArray& out, const char* text, bool attribute)
{
    for (const char* at = text; *at; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += '"';
            break;
        default:
            // In an attribute even tabs and line breaks become references, because a parser reads
            // the bare characters there as spaces. A tab, 9, becomes "&#09;"; two digits are
            // enough below 32.
            if (c < 32 && (attribute || (c != '\t' && c != '\n' && c != '\r'))) {
                out += "&#";
                out += static_cast<char>('0' + c / 10);
                out += static_cast<char>('0' + c % 10);
                out += ';';
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// The element in UTF-8 as the repair writes it back: attributes in their order,
// text and CDATA as escaped text, an element without content as "<name ... />";
// comments and processing instructions are not kept.
void append_element(QByteArray& out, const pugi::xml_node& element)
{
    out += '<';
    out += element.name();
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        append_escaped(out, attribute.value(), true);
        out += '"';
    }
    // Whitespace text counts as a child, since repair_fcpxml parses with it kept, so an element
    // holding only spaces does not take the short form.
    if (!element.first_child()) {
        out += " />";
        return;
    }
    out += '>';
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_element) append_element(out, child);
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) append_escaped(out, child.value(), false);
    }
    out += "</";
    out += element.name();
    out += '>';
}

// Needs the bytes as they were read as well as the tree: the parser does not keep the declaration
// and document type, so they are copied from the bytes in front of the root.
void write_tree_atomically(const QString& path, const pugi::xml_node& root, const QByteArray& read)
{
    // A document type line "<!DOCTYPE fcpxml>" does not match this search, as its name does not
    // follow "<" directly. When the bytes hold no match, as with UTF-16 input, a UTF-8 declaration
    // is written instead, which fits the UTF-8 output.
    const qsizetype root_at = read.indexOf("<fcpxml");
    QByteArray payload = root_at >= 0 ? read.left(root_at)
                                      : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    append_element(payload, root);
    if (read.endsWith('\n')) payload += '\n';

    // Only the read, write and execute bits of owner, group and others carry over.
    const QFileInfo info(path);
    // Taken from the old file before the rename, because the renamed file brings its own
    // permissions along.
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!info.exists()) throw std::runtime_error("Cannot read the permissions of the FCPXML file");

    QString temporary;
    QFile file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file lies in the target's own folder, so the rename stays within one file
        // system.
        temporary = info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') + random_name_part());
        file.setFileName(temporary);
        // NewOnly fails on an existing name, so another file is never overwritten. Only such a
        // collision leads to a new random name; any other failure ends the loop with an exception.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        if (QFileInfo::exists(temporary)) continue;
        throw std::runtime_error("Cannot create a temporary file beside the FCPXML file: " +
                                 file.errorString().toStdString());
    }
    // Reached without an open file only when all 100 names were taken.
    if (!file.isOpen()) throw std::runtime_error("Cannot create a temporary file beside the FCPXML file");
    // Asks for owner-only access while the content is being written; the final bits follow once it
    // is complete.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    const auto remove_temporary = [&] {
        if (file.isOpen()) file.close();
        if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
            throw std::runtime_error("Cannot remove the temporary FCPXML file");
    };
    try {
        // flush() hands Qt's buffer to the system, and the sync below asks the system to put it on
        // disk. Both come before the rename, so that the target's name is not given to data still
        // waiting to be written.
        if (file.write(payload) != payload.size() || !file.flush())
            throw std::runtime_error("Cannot write the FCPXML file: " + file.errorString().toStdString());
#ifdef Q_OS_WIN
        if (_commit(file.handle()) != 0) throw std::runtime_error("Cannot flush the FCPXML file to disk");
#else
        if (::fsync(file.handle()) != 0) throw std::runtime_error("Cannot flush the FCPXML file to disk");
#endif
        // Closed before the rename, since Windows may refuse to rename an open file.
        file.close();
        const QFile::Permissions bits = permissions & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        // Set on the temporary file, so the target has its old access bits from the moment it is
        // replaced.
        if (!QFile::setPermissions(temporary, bits))
            throw std::runtime_error("Cannot set the permissions of the FCPXML file");
        std::error_code error;
        std::filesystem::rename(native_fs_path(temporary), native_fs_path(path), error);
        if (error) throw std::runtime_error("Cannot replace the FCPXML file: " + error.message());
    } catch (...) {
        remove_temporary();
        throw;
    }
}

}  // namespace

QByteArray canonical_file_url(const QByteArray& source)
{
    if (source.isEmpty()) return source;
    const QByteArray lower = source.toLower();
    // Must be tested before "file:/", which is a prefix of it. The lower-case copy serves only the
    // test; the path comes from the source and keeps its case.
    if (lower.startsWith("file://")) return "file://" + canonical(source.mid(7));
    if (lower.startsWith("file:/")) return "file://" + canonical(source.mid(5));
    if (is_drive_path(source)) {
        QByteArray path = source;
        path.replace('\\', '/');
        return "file:///" + canonical(path);
    }
    if (source.startsWith("//") || source.startsWith("\\\\")) {
        QByteArray path = source;
        path.replace('\\', '/');
        qsizetype first = 0;
        while (first < path.size() && path[first] == '/') ++first;
        return "file://" + canonical(path.mid(first));
    }
    if (source.startsWith('/')) return "file://" + canonical(source);
    return source;
}

FcpXmlRepairReport repair_fcpxml(const QString& file_path)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the FCPXML file: " + file.errorString().toStdString());
    const QByteArray read = file.readAll();
    file.close();

    pugi::xml_document document;
    // Whitespace between elements is kept as text so that the indentation survives the rewrite.
    // load_buffer works on its own copy, which leaves the read bytes intact for
    // write_tree_atomically.
    const pugi::xml_parse_result parsed = document.load_buffer(
        read.constData(), static_cast<size_t>(read.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        throw std::runtime_error(std::string("The FCPXML file is not well-formed: ") + parsed.description() +
                                 " at byte " + std::to_string(parsed.offset));
    }
    const pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != "fcpxml") throw std::runtime_error("Expected an FCPXML document");

    FcpXmlRepairReport report;
    for (pugi::xml_node resources : root.children("resources")) {
        for (pugi::xml_node asset : resources.children("asset")) {
            pugi::xml_attribute src = asset.attribute("src");
            if (!src) continue;
            const QByteArray value(src.value());
            const QByteArray fixed = canonical_file_url(value);
            // A src that is already canonical, empty or of another scheme comes back unchanged and
            // is not counted.
            if (!fixed.isEmpty() && fixed != value) {
                src.set_value(fixed.constData());
                ++report.asset_urls_normalized;
            }
        }
    }
    if (report.changed()) write_tree_atomically(file_path, root, read);
    return report;
}

}  // namespace clavory
