/*
 * Defines the export targets and derives from a target's type number which file extension it gets.
 */
#include "export/xml_format.h"

namespace clavory {

const XmlFormat XmlFormat::PremiereProCC{0, QStringLiteral("Premiere Pro CC")};
const XmlFormat XmlFormat::DaVinci{2, QStringLiteral("DaVinci")};
const XmlFormat XmlFormat::FinalCutPro7{1, QStringLiteral("Final Cut Pro 7")};
const XmlFormat XmlFormat::FinalCutProX104{2, QStringLiteral("Final Cut Pro X10.4.x(Vrtdion 1.7)")};
const XmlFormat XmlFormat::FinalCutProX103{3, QStringLiteral("Final Cut Pro X10.3.x(Vrtdion 1.6)")};
const XmlFormat XmlFormat::FinalCutProX102{4, QStringLiteral("Final Cut Pro X10.2.x(Vrtdion 1.5)")};

QList<XmlFormat> XmlFormat::all()
{
    return {PremiereProCC, DaVinci, FinalCutPro7, FinalCutProX104, FinalCutProX103, FinalCutProX102};
}

bool XmlFormat::is_fcpxml_family() const
{
    // The range runs from 2 to 4, so DaVinci, which is also type 2, counts as family and gets
    // .fcpxml, while types 0 (Premiere Pro CC) and 1 (Final Cut Pro 7) get .xml.
    return type >= FinalCutProX104.type && type <= FinalCutProX102.type;
}

QString XmlFormat::extension() const
{
    return is_fcpxml_family() ? QStringLiteral(".fcpxml") : QStringLiteral(".xml");
}

}  // namespace clavory
