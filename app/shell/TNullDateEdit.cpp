#include "shell/TNullDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace tv {

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// dd.MM.yyyy in full, date or not: the form typed over section by section.
bool IsWholeDateForm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    return form.match(text).hasMatch();
}

// Where day, month and year start and end in dd.MM.yyyy.
constexpr int kSectionStart[3] = {0, 3, 6};
constexpr int kSectionEnd[3] = {2, 5, 10};

int SectionAt(int pos)
{
    return pos < 3 ? 0 : pos < 6 ? 1 : 2;
}
} // namespace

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

void TNullDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A selection is replaced by what is typed, as in any field.
    if (plain && !isReadOnly() && !hasSelectedText() && typed.size() == 1 &&
        (typed[0].isDigit() || typed[0] == QLatin1Char('.')) && IsWholeDateForm(text())) {
        TypeOver(typed[0]);
        event->accept();
        return;
    }
    // Digits typed on after a whole day or month go on past the dot, as in any date edit.
    static const QRegularExpression wholeSections(QStringLiteral("^\\d{2}(\\.\\d{2})?$"));
    if (plain && !isReadOnly() && !hasSelectedText() && typed.size() == 1 && typed[0].isDigit() &&
        cursorPosition() == text().size() && wholeSections.match(text()).hasMatch()) {
        insert(QLatin1Char('.') + typed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNullDateEdit::TypeOver(QChar c)
{
    int pos = cursorPosition();
    // Typing starts anew where the user put the cursor.
    const bool continuing = pos == FTypingAt;
    if (!continuing)
        FTypedInSection = 0;
    // The dot after a section filled up: that section has ended already.
    if (c == QLatin1Char('.') && continuing && FTypedInSection == 0)
        return;
    if (pos == kSectionEnd[0] || pos == kSectionEnd[1]) {
        ++pos; // on a dot: the next section
        FTypedInSection = 0;
    }
    QString t = text();
    if (pos >= t.size()) {
        setCursorPosition(t.size()); // nothing follows the year
        return;
    }
    const int section = SectionAt(pos);
    if (c == QLatin1Char('.')) {
        if (section == 2)
            return;
        // One digit typed, then the dot: that digit is the section's value.
        if (FTypedInSection == 1) {
            const int start = kSectionStart[section];
            t[start + 1] = t[start];
            t[start] = QLatin1Char('0');
        }
        pos = kSectionEnd[section] + 1;
        FTypedInSection = 0;
    } else {
        t[pos++] = c;
        ++FTypedInSection;
        if (pos == kSectionEnd[section] && section < 2) {
            ++pos;
            FTypedInSection = 0;
        }
    }
    // Through insert, so that undo and textEdited work as for any typing.
    setSelection(0, text().size());
    insert(t);
    setCursorPosition(pos);
    FTypingAt = pos;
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
