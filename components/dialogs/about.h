#pragma once
// The about box: logo, product name, the version text as given, the rights
// notice of the current year, a link to the sister brand's page for the product
// and the build line, on a dark card with a close button under it. Run with
// exec() over the main window; registered as "About" while it shows.

#include <QString>

#include "components/dialogs/mask_dialog.h"

namespace clavory {

class About : public MaskDialog {
    Q_OBJECT

public:
    // `version`: shown unchanged ("V 1.9", "V 1.9-beta").
    About(QWidget* parent, const QString& version);

    // "build-<number>-<first five of each revision>-<environment>".
    static QString build_line(const QString& build_number, const QString& sync_commit_id,
                              const QString& vantor_commit_id, const QString& env);
    // The brand page the link opens: a build setting, empty when none is set.
    static QString brand_page_url();

private:
    void _set_style_sheet();
    void _setup_ui();

    QString _version;
    QString _copy_right;
};

}  // namespace clavory
