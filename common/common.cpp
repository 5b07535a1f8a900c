// The application foundation; its pieces arrive with their own sources.
namespace clavory {
const char* foundationName() { return "Clavory common"; }
}
