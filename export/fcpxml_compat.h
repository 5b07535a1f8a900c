#pragma once
// Brings the media URL ("src") of every asset under the root's "resources" of
// an FCPXML document into one canonical file: URL form, and rewrites the file
// in one atomic step when, and only when, at least one URL changed. Nothing
// else of the document changes. URLs are handled as bytes: a file name that is
// not valid UTF-8 keeps its bytes.

#include <QByteArray>
#include <QString>

namespace clavory {

struct FcpXmlRepairReport {
    int asset_urls_normalized = 0;
    bool changed() const { return asset_urls_normalized > 0; }
    bool operator==(const FcpXmlRepairReport&) const = default;
};

// The canonical form of one "src" value: "file://" + the percent-encoded bytes
// of the path (letters, digits, "_.-~/:" as they are; every other byte %XX),
// after percent-decoding what was encoded. Windows drive paths, UNC paths and
// absolute paths become file: URLs; relative paths, other schemes and the
// empty value stay as they are.
QByteArray canonical_file_url(const QByteArray& source);

// Repairs the file in place. Throws std::runtime_error when the file cannot be
// read, is not well-formed, is not an FCPXML document ("Expected an FCPXML
// document") or cannot be rewritten; the file is then unchanged and no
// temporary file is left.
FcpXmlRepairReport repair_fcpxml(const QString& file_path);

}  // namespace clavory
