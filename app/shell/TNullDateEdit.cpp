#include "shell/TNullDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace tv {

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
}

QDate TNullDateEdit::ParseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *fmt : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return QDate();
}

TNullDateEdit::TNullDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?\\s*")), this));
    setMinimumWidth(110);
    setMaximumWidth(150);
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Выбрать дату"));
    connect(pick, &QAction::triggered, this, &TNullDateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QDate d = ParseDate(t);
        const bool bad = !t.trimmed().isEmpty() && !d.isValid();
        setStyleSheet(bad ? QStringLiteral("color: #C00000;") : QString());
        if (!bad)
            emit dateChanged(d);
    });
    connect(this, &QLineEdit::editingFinished, this, &TNullDateEdit::Commit);
}

QDate TNullDateEdit::date() const
{
    return ParseDate(text());
}

void TNullDateEdit::setDate(const QDate &date)
{
    FCommitted = date;
    FHasCommitted = true;
    setText(date.isValid() ? date.toString(kDateFormat) : QString());
}

void TNullDateEdit::showCalendar()
{
    auto *cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    if (date().isValid())
        cal->setSelectedDate(date());
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate &d) {
        setText(d.toString(kDateFormat));
        cal->close();
        Commit();
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

void TNullDateEdit::Commit()
{
    const QString t = text().trimmed();
    const QDate d = ParseDate(t);
    if (!t.isEmpty() && !d.isValid())
        return;
    if (FHasCommitted && d == FCommitted)
        return;
    FCommitted = d;
    FHasCommitted = true;
    emit dateCommitted(d);
}

} // namespace tv
