#pragma once
// The compiled-in resources: registration, and the fonts the window registers.

#include <QString>
#include <QStringList>

namespace clavory {

// Registers the two resource trees, the catalogues, icons and images first, then
// the fonts. Called by the start-up before the application object exists; calling
// it again changes nothing.
void register_resources();

// The brand font files in the order the main window registers them, lightest first.
const QStringList& application_font_files();

// The application font's family list, in order of preference: the brand family
// (the characters it holds), then the CJK families for everything else. Source Han
// Sans CN is used where installed; Debian ships the same design as Noto Sans CJK SC.
const QStringList& application_font_families();

// Registers the brand fonts and makes the family list the application's font.
// A font file that fails to load is skipped; the others and the list stand.
void install_application_fonts();

}  // namespace clavory
