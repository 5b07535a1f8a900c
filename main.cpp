/*
 * Process set-up runs first, outside the try; a ProfileValueError from the wrapped run becomes a
 * line on stderr and exit status 1.
 */
#include <cstdio>

#include "pprof.h"
#include "process_setup.h"
#include "start_up.h"

int main(int argc, char* argv[])
{
    clavory::set_up_process();
    try {
        return clavory::pprof("main", [&] { return clavory::run_clavory(argc, argv); })();
    } catch (const clavory::ProfileValueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
