#include <cstdio>

#include "pprof.h"
#include "start_up.h"

#include "resources.h"

int main(int argc, char* argv[])
{
    clavory::register_resources();
    try {
        return clavory::pprof("main", [&] { return clavory::run_clavory(argc, argv); })();
    } catch (const clavory::ProfileValueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
