#pragma once
// One sync group as the views show it: its number, name and colour pair.

#include <QString>

namespace clavory {

class GroupModel {
public:
    GroupModel(int id, QString name, QString color, QString text_color)
        : _id(id), _name(std::move(name)), _color(std::move(color)), _text_color(std::move(text_color))
    {
    }

    int id() const { return _id; }
    const QString& name() const { return _name; }
    // "#RRGGBB", as style sheets take it.
    const QString& color() const { return _color; }
    // The colour of text drawn on color().
    const QString& text_color() const { return _text_color; }

private:
    int _id;
    QString _name;
    QString _color;
    QString _text_color;
};

}  // namespace clavory
