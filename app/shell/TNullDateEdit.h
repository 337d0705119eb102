#pragma once
// A date field that may be empty: typed as dd.mm.yyyy or picked from a calendar.

#include <QDate>
#include <QLineEdit>

namespace tv {

// Only digits and dots can be typed; a text that is not a whole date reads as no date
// (never as a different one). Over a whole date, digits overwrite it section by section
// from the cursor, as in any date edit, and a dot ends a section typed with one digit
// ("1." is 01); what is selected is replaced by the typed text.
class TNullDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNullDateEdit(QWidget *parent = nullptr);
    // Invalid when empty or not a date.
    QDate date() const;
    // An invalid date empties the field. Does not count as the user's commit.
    void setDate(const QDate &date);
    // Opens the calendar under the field.
    void showCalendar();

    // dd.MM.yyyy or d.M.yyyy; invalid otherwise.
    static QDate ParseDate(const QString &text);

signals:
    // The value changed (typed, picked or set).
    void dateChanged(const QDate &date);
    // The user finished entering a new value (Enter, leaving the field, a pick).
    void dateCommitted(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Commit();
    // A digit or a dot typed over a whole date.
    void TypeOver(QChar c);
    int FTypingAt = -1;      // where the last TypeOver left the cursor
    int FTypedInSection = 0; // digits TypeOver put into the current section
    QDate FCommitted;
    bool FHasCommitted = false;
};

} // namespace tv
