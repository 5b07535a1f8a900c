#pragma once
// What a build of the application fixes: version, product name, environment,
// source revisions, build number, release stage and the addresses of the web
// service, the help centre and the banner pages. All are texts, set by the build
// (CMake settings) and never changed while the program runs.

namespace clavory {

// The web service's base address, ending in "/" so that relative request paths
// land under it; empty in a build without a service (then nothing is asked).
extern const char* const GLOBAL_SERVICE_BASE_URL;
extern const char* const VERSION;        // "1.9.19"
extern const char* const MAJOR_VERSION;  // VERSION up to its last dot: "1.9"
extern const char* const MINOR_VERSION;  // VERSION after its last dot: "19"
extern const char* const APP_NAME;       // "Clavory"
extern const char* const ENV;            // "dev", "test", "prod" or "uat"
extern const char* const SYNC_COMMIT_ID;    // 40 lower-case hex digits
extern const char* const VANTOR_COMMIT_ID;  // 40 lower-case hex digits
extern const char* const BUILD_NUMBER;
extern const char* const STAGE;  // empty for a release

// The help centre page the Help menu opens.
extern const char* const HELP_CENTER_URL;
// The pages the promotion banner opens, by language.
extern const char* const BANNER_URL_ZH;
extern const char* const BANNER_URL_EN;

}  // namespace clavory
