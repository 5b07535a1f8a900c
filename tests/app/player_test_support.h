#pragma once
// A bridge without the library for the player tests: the panels listen to its
// files_changed, and a test fills its file map by hand.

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

}  // namespace app_tests
