/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they stay in the
 * global namespace beside Qt's types; maps are printed through the QVariant overload.
 */
#pragma once

// Readable GoogleTest output for the Qt values the tests compare.

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(", ").toStdString() << '}';
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    // The temporary QDebug ends with this statement, leaving text complete.
    QDebug(&text).nospace() << value;
    *os << text.toStdString();
}

inline void PrintTo(const QVariantMap &map, std::ostream *os)
{
    PrintTo(QVariant(map), os);
}
