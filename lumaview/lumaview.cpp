// The video widget library; its widgets arrive with their own sources.
namespace lumaview {
const char* libraryName() { return "Lumaview"; }
}
