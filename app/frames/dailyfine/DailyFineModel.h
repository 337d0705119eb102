#pragma once

// The inputs of the late-delivery penalty frame as plain values: the frame fills one
// from its widgets and shows one. Validation, the file keys and the document's
// variables are functions of it, so they are tested without a window.

#include "frames/dailyfine/DailyFineCalc.h"
#include "frames/dailyfine/DailyFineLookups.h"
#include "frames/dailyfine/DailyFinePeriods.h"
#include "frames/dailyfine/DailyFineRegister.h"
#include "services/TypedFigures.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <optional>

namespace tv {
class TCalcParams;
class TCalcFileContent;
} // namespace tv

namespace tv::dailyfine {

inline constexpr int kLegalEntity = 0;
inline constexpr int kNaturalPerson = 1;

// Whose the court of a court field is.
enum class TCourtSource {
    Typed,  // typed by the user (or none): it stays as typed
    LookUp, // put in by the court look-up: its level follows the penalty
    Unknown // brought by a file written before the look-up's courts were marked so
};

// Where a court field's text comes from; for the look-up's court, what the service gave
// for the address at both levels (the court itself and its higher court).
struct TCourtOrigin
{
    TCourtSource source = TCourtSource::Typed;
    TCourtData found; // LookUp only
    bool operator==(const TCourtOrigin &) const = default;
};
using TCourtOrigins = std::array<TCourtOrigin, 3>;

struct TDailyFineInputs
{
    QString Price = QStringLiteral("0,00"); // "Цена договора", as typed
    QString KeyRate;                        // "Ключевая ставка", as typed
    int PeriodOpt = 0;                      // "Метод расчета" position
    QDate ContractDate;                     // hand-over date by the contract
    QDate ActualDate;                       // actual hand-over date
    // The text of a date field that holds no date ("28.13.2022"); not stored.
    QString ContractDateTyped, ActualDateTyped;
    // Kept in the file only (an old form of the excluded periods).
    bool ExclMode = false;
    QDate ExclStart, ExclFinish, ExclStart2, ExclFinish2;
    int LawStatus = kNaturalPerson;
    QString OrgTitle;
    QString LastName, FirstName, MiddleName;
    QString PayerAddress;
    QString DevTitle;                  // the developer entry as shown
    QString ObjAddress;                // the object entry as shown
    int SelectedCourt = 0;             // 0 by the payer's, 1 the developer's, 2 the object's address
    std::array<QString, 3> CourtTexts; // the court texts of the page «Суды»: name, then address
    TCourtOrigins CourtOrigins;        // whose each court text is
    bool FivePercentLimit = false;
    QList<TExcludedPeriod> Periods = DefaultPeriods();
    QList<TRateCap> RateCaps = DefaultRateCaps();

    bool operator==(const TDailyFineInputs &) const = default;
};

// The fields of the typed figures, as the one reader of typed figures takes them: the
// price in kopecks, the key rate and a rate cap (`row` of the caps) to four places.
tv::TTypedField PriceField();
tv::TTypedField KeyRateField();
tv::TTypedField RateCapField(int row);

// The calculator's input: the figures read, the delay from the day after the contract
// date. Throws tv::CalcError with a Russian message naming the field when an input is
// missing or wrong, and when there is no delay (the flat handed over on the contract
// date or before it).
TDailyFineInput ValidatedInput(const TDailyFineInputs &in);

// ---- Calculation file ----

// The keys in write order (CALC_GUID is written before them by the frame base).
QStringList FileKeys();
void WriteInputs(const TDailyFineInputs &in, tv::TCalcParams &params);
// Missing keys read as the values a new file would have. A list the file holds but
// that does not read becomes the defaults, and `warnings` gets a line saying so.
TDailyFineInputs ReadInputs(const tv::TCalcFileContent &file, QStringList *warnings = nullptr);
// The origins of the three court fields as the file keeps them (CALC_COURTORIGINS, a
// key files written before lack: their courts read as of unknown origin).
QString EncodeCourtOrigins(const TCourtOrigins &origins);
std::optional<TCourtOrigins> DecodeCourtOrigins(const QString &json);

// ---- Document ----

// "Иванов Иван Иванович" or the organisation's name.
QString PayerName(const TDailyFineInputs &in);
// "Иванов И.И." or the organisation's name.
QString PayerShort(const TDailyFineInputs &in);
// Whether PayerShort is declined for the document (a natural person with last and first name).
bool PayerDeclined(const TDailyFineInputs &in);

// A court text of the page «Суды»: the first line is the court's name, the lines after
// it its address (a looked-up court is written so, and so is a typed one read).
struct TCourtText
{
    QString name;
    QString address;
};
TCourtText SplitCourtText(const QString &text);
// The text a looked-up court is shown with.
QString JoinCourtText(const QString &name, const QString &address);

// A party typed by hand ("ООО \"СЗ Берег\" ИНН 7701234567 ОГРН 1027700000001, адрес: ..."):
// the name, then the numbers and the address when the text holds them.
struct TTypedParty
{
    QString name;
    QString inn;     // "ИНН 7701234567" or empty
    QString ogrn;    // "ОГРН 1027700000001" (or "ОГРНИП ...") or empty
    QString address; // what follows the numbers, or "адрес:" when the text has it
    bool operator==(const TTypedParty &) const = default;
};
TTypedParty ParseTypedParty(const QString &text);

// The addresses the courts are looked up by: the payer's; the developer's (the
// register's, else the address the typed text holds, as the document prints it); the
// object's (likewise, else the typed text as a whole).
std::array<QString, 3> CourtAddresses(const TDailyFineInputs &in, const std::optional<TDevRecordData> &dev,
                                      const std::optional<TObjRecordData> &obj);

// The daily rate as a reader checks it: "16 % / 150", and its value in per cent,
// marked when rounded ("≈ 0,1067 %", "0,05 %").
QString DailyRateFraction(tv::Money keyRate, int lawStatus);
QString DailyRatePercent(tv::Money keyRate, int lawStatus);

// What the document takes beyond the inputs.
struct TDocumentContext
{
    std::optional<TDevRecordData> developer;
    std::optional<TObjRecordData> object;
    QString payerShortTP; // PayerShort in the instrumental case (as is when not declined)
};

// What the page says after Run when the document names no plaintiff or no defendant;
// empty when it names both.
QString MissingPartiesNote(const TDailyFineInputs &in, const TDocumentContext &context);

// The texts are ready for the document: spaces that must not break a line are no-break.
using TVariables = QList<QPair<QString, QString>>;
TVariables DocumentVariables(const TDailyFineInputs &in, const TDailyFineInput &calc, const TDailyFineResult &result,
                             const TDocumentContext &context);

// A table the template repeats rows for (SCAN): a row per line, a text per field.
struct TDocumentTable
{
    QString name;
    QStringList fields;
    QList<QStringList> rows;
};
// "OneRate": one row when every day counts at the key rate (the days and the
// computation), none otherwise. "RoundingNote": one row (the sum of the parts as
// printed) when the parts, each rounded to kopecks, add up to other than the penalty.
// "Parts": a row per stretch at its own rate when a cap bit; its days name the
// excluded days its dates span. "ExcludedDays": one row when days of the delay were
// left out (their number, and the runs with their dates), whatever the layout, for
// the sentence that says so (DateRangeSummarySize names them too, so that a template
// without the table still does). "Limit": one row when the five-per-cent limit gave
// the penalty. "ObjectLine", "PayerLine", "DeveloperLine" and "AuthorLine" (who made
// the calculation, with its full stop): one row when there is something to say.
QList<TDocumentTable> DocumentTables(const TDailyFineInputs &in, const TDailyFineInput &calc,
                                     const TDailyFineResult &result, const TDocumentContext &context);

} // namespace tv::dailyfine
