#include <cstdio>

#include "pprof.h"
#include "start_up.h"

int main(int argc, char* argv[])
{
    try {
        return clavory::pprof("main", [&] { return clavory::run_clavory(argc, argv); })();
    } catch (const clavory::ProfileValueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
