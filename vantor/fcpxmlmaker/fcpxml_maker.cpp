/*
 * Wraps Impl, which holds the pugixml document, so code that includes the public header needs no
 * pugixml. Building a maker creates the XML declaration and the root element at once; the later
 * calls pass their arguments on to Impl unchanged.
 */
#include "fcpxmlmaker/fcpxml_maker.h"

#include "define/log.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

FcpXMLMaker::Impl::Impl(int32_t version_) : version(version_)
{
    // XML wants the declaration ahead of everything else in the document, so it is appended before
    // the root.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    root = document.append_child("fcpxml");
    switch (version) {
    case fcpxml::kVersion15: root.append_attribute("version") = "1.5"; break;
    case fcpxml::kVersion16: root.append_attribute("version") = "1.6"; break;
    case fcpxml::kVersion17:
    case fcpxml::kDaVinci: root.append_attribute("version") = "1.7"; break;
    default: break;  // an unknown version number leaves the root without one
    }
}

FcpXMLMaker::FcpXMLMaker(int32_t version) : impl_(std::make_unique<Impl>(version))
{
    LOG_INFO("vesion: {}", version);
}

// Defined here because the unique_ptr must see the complete Impl to delete it, and the header only
// declares that struct.
FcpXMLMaker::~FcpXMLMaker() = default;

void FcpXMLMaker::writeResource(const SyncInfo& syncInfo, const std::string& name, int32_t width, int32_t height,
                                float fps, bool isLinearTimeMode, bool isDF, bool isInterlacedScanning)
{
    impl_->writeResource(syncInfo, name, width, height, fps, isLinearTimeMode, isDF, isInterlacedScanning);
}

void FcpXMLMaker::writeLibrary(const SyncInfo& syncInfo, const std::string& name, float fps, int32_t audioRate,
                               bool isLinearTimeMode, bool includeSyncedClips)
{
    impl_->writeLibrary(syncInfo, name, fps, audioRate, isLinearTimeMode, includeSyncedClips);
}

bool FcpXMLMaker::save(const std::string& filePath)
{
    return impl_->save(filePath);
}

const std::string& FcpXMLMaker::saveError() const
{
    return impl_->saveError;
}
