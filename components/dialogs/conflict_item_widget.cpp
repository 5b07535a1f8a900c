/*
 * Shows one group beside the column of its file paths. All labels are made once in the constructor
 * from the stored group and list, so a later change to the group's name or colour does not reach
 * the row. display_path() prepares each path, and its line breaks are fixed at that point: the row
 * does not wrap again when it is resized.
 */
#include "components/dialogs/conflict_item_widget.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/utils/platform.h"
#include "common/widget_extension.h"
#include "components/dot.h"

namespace clavory {

// `group` must not be null, since _setup_ui() reads its colour and name without a check.
ConflictItemWidget::ConflictItemWidget(std::shared_ptr<const GroupModel> group, QStringList files)
    : _group(std::move(group)), _files(std::move(files))
{
    _setup_ui();
}

QString ConflictItemWidget::display_path(const QString& path, const QFontMetrics& metrics, int max_width)
{
    // replace() changes the string in place, hence the copy. It runs before the wrapping, so the
    // measured text is the drawn one: "C:\Video\a.mp4" is measured as "C:/Video/a.mp4".
    return WidgetExtension::wrap_line(metrics, QString(path).replace('\\', '/'), max_width);
}

void ConflictItemWidget::_setup_ui()
{
    setStyleSheet(QStringLiteral("#group {"
                                 " color: rgba(153, 152, 147, 1);"
                                 " font-size: 14px;"
                                 " font-weight: 500;"
                                 " line-height: 18px;"
                                 "}"
                                 "#file {"
                                 " color: rgba(204, 204, 204, 1);"
                                 " font-size: 14px;"
                                 " font-weight: 500;"
                                 " line-height: 18px;"
                                 "}"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* group_label = new QFrame;
    auto* group_label_layout = new QHBoxLayout(group_label);
    group_label_layout->setContentsMargins(0, 0, 0, 0);
    group_label_layout->setAlignment(Qt::AlignCenter);
    group_label_layout->addWidget(new Dot(QColor(_group->color()), 10));
    auto* name = new QLabel(_group->name());
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("group"));
    group_label_layout->addWidget(name);
    // Held at the top, so the name stays level with the first path when the paths take several
    // lines.
    layout->addWidget(group_label, 0, Qt::AlignTop | Qt::AlignLeft);

    layout->addSpacing(12);

    auto* list_layout = new QVBoxLayout;
    list_layout->setSpacing(10);
    list_layout->setContentsMargins(0, 0, 0, 0);
    list_layout->setAlignment(Qt::AlignLeft);
    // The stretch of 1 gives the paths all the width that the group's name leaves.
    layout->addLayout(list_layout, 1);

    // Measured in points, larger than the labels' 14 px, so a measured line
    // always fits where it is drawn.
    QFont font;
    // At 96 dpi, 14 pt is 14 x 96 / 72, about 18.7 px.
    font.setPointSize(14);
    font.setWeight(QFont::Medium);
    const QFontMetrics fm(font);
    // The limit counts pixels of the measuring font, so changing that font also moves the places
    // where paths break.
    const int max_width = is_macos() ? 255 : 350;
    for (const QString& path : _files) {
        // Paths come from the user's disks: shown as written, never as markup.
        auto* label = new QLabel(display_path(path, fm, max_width));
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("file"));
        list_layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignTop);
    }
}

}  // namespace clavory
