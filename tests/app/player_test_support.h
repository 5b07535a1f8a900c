#pragma once
// Pieces of the player tests: a bridge without the library (the panels listen
// to its files_changed, a test fills its file map by hand) and the style sheets.

#include <QFile>

#include "common/vantor_wrapper.h"

namespace app_tests {

class QuietBridge : public clavory::VantorWrapper {
public:
    QuietBridge() : VantorWrapper(WithoutLibrary{}) {}
    clavory::MediaInfoMap& files() { return _media_infos; }

    // The bridge of the test program, installed on first use.
    static QuietBridge& installed()
    {
        static QuietBridge bridge;
        static const bool set = [] {
            VantorWrapper::set_instance_for_tests(&bridge);
            return true;
        }();
        (void)set;
        return bridge;
    }
};

// The source tree's resource folder as "./resource" of the test's working
// folder, where a development build reads its style sheets.
inline void link_resource_folder()
{
    if (!QFile::exists(QStringLiteral("resource")))
        QFile::link(QStringLiteral(CLAVORY_SOURCE_DIR "/resource"), QStringLiteral("resource"));
}

}  // namespace app_tests
