#pragma once
// Windows applies an update from the maker's download page: nothing is
// downloaded or installed in place.

#include "update/updater.h"

namespace clavory {

class WindowsUpdater : public Updater {
public:
    Result update(const UpdateInformation&, const ProgressCallback&) override { return {false, QString()}; }
    bool install(const QString&, QFile&, const ProgressCallback&) override { return false; }
    void restart() override {}
    int _machine() const override { return 6; }
};

}  // namespace clavory
