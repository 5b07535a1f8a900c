#pragma once
// One row of the conflict list: the group's dot and name, and beside them the
// group's conflicting files, one label per path, each wrapped over as many
// lines as it needs (never elided) and shown as plain text.

#include <memory>

#include <QStringList>
#include <QWidget>

#include "common/models/group_model.h"

namespace clavory {

class ConflictItemWidget : public QWidget {
    Q_OBJECT

public:
    ConflictItemWidget(std::shared_ptr<const GroupModel> group, QStringList files);

    // The path as the row shows it: forward slashes, broken into lines no wider
    // than `max_width` pixels as `metrics` measure them.
    static QString display_path(const QString& path, const QFontMetrics& metrics, int max_width);

private:
    void _setup_ui();

    std::shared_ptr<const GroupModel> _group;
    QStringList _files;
};

}  // namespace clavory
