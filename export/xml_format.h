#pragma once
// The six targets of the XML-family export, each a type number and a label.
// DaVinci and Final Cut Pro X 10.4 share type 2: the label tells them apart.

#include <QList>
#include <QString>

namespace clavory {

struct XmlFormat {
    int type = 0;
    QString label;
    bool operator==(const XmlFormat&) const = default;

    static const XmlFormat PremiereProCC;
    static const XmlFormat DaVinci;
    static const XmlFormat FinalCutPro7;
    static const XmlFormat FinalCutProX104;
    static const XmlFormat FinalCutProX103;
    static const XmlFormat FinalCutProX102;

    // The six, in the order of the target drop-down.
    static QList<XmlFormat> all();

    // Types 2 to 4.
    bool is_fcpxml_family() const;
    bool is_davinci() const { return is_fcpxml_family() && label == DaVinci.label; }
    // FCPXML 1.5, 1.6 and 1.7 (not DaVinci).
    bool is_final_cut_x() const { return is_fcpxml_family() && !is_davinci(); }
    // ".fcpxml" for the FCPXML family, ".xml" for xmeml.
    QString extension() const;
    // The library's FCPXML version: 2, 1, 0 for 1.7, 1.6, 1.5.
    int fcpxml_version() const { return type > 4 ? type - 4 : 4 - type; }
};

}  // namespace clavory
