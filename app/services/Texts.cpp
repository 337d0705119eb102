#include "services/Texts.h"

namespace tv {

QString MoneyText(Money m)
{
    return QString::fromStdString(m.format(2, Thousands::NoBreakSpace));
}

QString MoneyEditText(Money m)
{
    return QString::fromStdString(m.toPlainString());
}

QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
} // namespace tv
