#pragma once
// What the late-delivery tests share: readable QString failures and dates written as
// a lawyer writes them.

#include <QDate>
#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace dailyfinetest {

// "dd.MM.yyyy"; invalid for any other text.
inline QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

} // namespace dailyfinetest
