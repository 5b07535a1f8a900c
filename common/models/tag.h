#pragma once
// A colour tag an export can put on the written file.

#include <QColor>
#include <QString>

namespace clavory {

class Tag {
public:
    Tag(int id, QString name, QColor color) : _id(id), _name(std::move(name)), _color(color) {}

    int id() const { return _id; }
    const QString& name() const { return _name; }
    const QColor& color() const { return _color; }

private:
    int _id;
    QString _name;
    QColor _color;
};

}  // namespace clavory
