/*
 * Turns the frame's typed inputs into a checked calculation input and fills the document. One
 * table of keys drives both writing and reading the calc file, so the two directions stay in step;
 * ReadInputs then reads the two list keys once more to warn when defaults replaced unreadable
 * text. Court origins go to and from a JSON list. The document builders combine the typed inputs,
 * the calculation and its result with the register records from TDocumentContext, using shared
 * helpers for names, day counts in words and daily-rate text. Every value they return has passed
 * through NoBreakText.
 */
#include "frames/dailyfine/DailyFineModel.h"

#include "core/CalcError.h"
#include "services/APPCalcFile.h"
#include "services/Texts.h"
#include "services/TypedFigures.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <tuple>

namespace tv::dailyfine {

namespace {

[[noreturn]] void fail(const QString &message)
{
    // Every rejection in ValidatedInput leaves through this throw, so its caller sees a CalcError
    // carrying the text.
    throw tv::CalcError(message.toStdString());
}

// ---- The file keys: one table for writing and reading ----

struct TFileKey
{
    // The file key; the same text is passed as `key` to both functions.
    const char *name;
    std::function<void(const TDailyFineInputs &, tv::TCalcParams &, const QString &)> write;
    std::function<void(TDailyFineInputs &, const tv::TCalcFileContent &, const QString &)> read;
};

// `shown` gives the text a stored figure is shown with.
TFileKey MoneyKey(const char *name, QString TDailyFineInputs::*field, const tv::TTypedField &typed,
                  QString (*shown)(Money))
{
    // On writing, a figure the field accepts is stored as money and anything else as the raw text.
    // On reading, text that decodes as money is shown through `shown`, and anything else stays as
    // typed. A missing key reads as "0".
    return {name,
            [field, typed](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
                // a figure the field refuses is kept as typed, never silently as 0 or cut to
                // the digits the file keeps
                if (const tv::TTypedRead<Money> m = tv::ReadTypedFigure(in.*field, typed); m.ok())
                    p.AddMoney(key, *m.value);
                else
                    p.AddText(key, in.*field);
            },
            [field, shown](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                const QString text = f.ReadFileParam(key, QStringLiteral("0"));
                const std::optional<Money> m = tv::DecodeCalcMoney(text);
                in.*field = m ? shown(*m) : text;
            }};
}

TFileKey TextKey(const char *name, QString TDailyFineInputs::*field)
{
    return {name,
            [field](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) { p.AddText(key, in.*field); },
            [field](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                in.*field = f.ReadFileParam(key);
            }};
}

TFileKey DateKey(const char *name, QDate TDailyFineInputs::*field)
{
    return {name,
            [field](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) { p.AddDate(key, in.*field); },
            [field](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                in.*field = f.ReadDate(key, QDate());
            }};
}

TFileKey FlagKey(const char *name, bool TDailyFineInputs::*field)
{
    return {name,
            [field](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) { p.AddFlag(key, in.*field); },
            [field](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                in.*field = f.ReadFlag(key, false);
            }};
}

TFileKey CourtFlagKey(const char *name, int index)
{
    return {name,
            [index](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
                // Only the button that matches SelectedCourt is written as checked.
                p.AddFlag(key, in.SelectedCourt == index);
            },
            [index](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                // the last checked button wins, the payer's when none is
                if (index == 0)
                    in.SelectedCourt = 0;
                else if (f.ReadFlag(key, false))
                    in.SelectedCourt = index;
            }};
}

TFileKey CourtTextKey(const char *name, int index)
{
    return {name,
            [index](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
                // index is 0, 1 or 2 as Keys() passes it, so the array access stays in range.
                p.AddText(key, in.CourtTexts[size_t(index)]);
            },
            [index](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
                in.CourtTexts[size_t(index)] = f.ReadFileParam(key);
            }};
}

const QList<TFileKey> &Keys()
{
    // Built once, in a fixed order that reading depends on. Court flag 0 resets SelectedCourt
    // before flags 1 and 2 may override it, so with both stored as checked, 2 wins.
    static const QList<TFileKey> keys = {
        MoneyKey("CALC_DGSUM", &TDailyFineInputs::Price, PriceField(), tv::MoneyFieldText),
        MoneyKey("CALC_KEYRATE", &TDailyFineInputs::KeyRate, KeyRateField(), tv::MoneyEditText),
        {"CALC_PERIODOPT",
         [](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) { p.AddInt(key, in.PeriodOpt); },
         [](TDailyFineInputs &in, const tv::TCalcFileContent &, const QString &) {
             // one method only so far: any stored position shows it
             in.PeriodOpt = 0;
         }},
        DateKey("CALC_PERIODSTART", &TDailyFineInputs::ContractDate),
        DateKey("CALC_PERIODFINISH", &TDailyFineInputs::ActualDate),
        FlagKey("CALC_EXCLMODE", &TDailyFineInputs::ExclMode),
        DateKey("CALC_PERIODSTARTEXCL", &TDailyFineInputs::ExclStart),
        DateKey("CALC_PERIODFINISHEXCL", &TDailyFineInputs::ExclFinish),
        DateKey("CALC_PERIODSTARTEXCL2", &TDailyFineInputs::ExclStart2),
        DateKey("CALC_PERIODFINISHEXCL2", &TDailyFineInputs::ExclFinish2),
        {"CALC_LAWSTATUS",
         [](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) { p.AddInt(key, in.LawStatus); },
         [](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
             // Any stored value other than kLegalEntity, including a missing key, reads as a
             // natural person.
             in.LawStatus = f.ReadInt(key, kNaturalPerson) == kLegalEntity ? kLegalEntity : kNaturalPerson;
         }},
        TextKey("CALC_ORGTITLE", &TDailyFineInputs::OrgTitle),
        TextKey("CALC_PAYERLASTNAME", &TDailyFineInputs::LastName),
        TextKey("CALC_PAYERFIRSTNAME", &TDailyFineInputs::FirstName),
        TextKey("CALC_PAYERMIDDLENAME", &TDailyFineInputs::MiddleName),
        TextKey("CALC_PAYERADDRESS", &TDailyFineInputs::PayerAddress),
        TextKey("CALC_DEVTITLE", &TDailyFineInputs::DevTitle),
        TextKey("CALC_OBJADDRESS", &TDailyFineInputs::ObjAddress),
        CourtFlagKey("CALC_COURTBYPAYER", 0),
        CourtFlagKey("CALC_COURTBYDEV", 1),
        CourtFlagKey("CALC_COURTBYOBJ", 2),
        CourtTextKey("CALC_COURTBYPAYERNAME", 0),
        CourtTextKey("CALC_COURTBYDEVNAME", 1),
        CourtTextKey("CALC_COURTBYOBJNAME", 2),
        FlagKey("CALC_PERCLIMIT", &TDailyFineInputs::FivePercentLimit),
        {"CALC_JSONPERIODS",
         [](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
             p.AddList(key, EncodeExcludedPeriods(in.Periods));
         },
         [](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
             // text that is no table leaves the defaults
             in.Periods = DefaultPeriods();
             if (const std::optional<QList<TExcludedPeriod>> p = DecodeExcludedPeriods(f.ReadFileParam(key)))
                 in.Periods = *p;
         }},
        {"CALC_RATECAPS",
         [](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
             p.AddList(key, EncodeRateCaps(in.RateCaps));
         },
         [](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
             // files from before the caps compute as the law says: with the decrees' caps
             in.RateCaps = DefaultRateCaps();
             // Only a key that is present can replace the defaults. A present key that does not
             // decode also keeps them, and ReadInputs warns about that.
             if (f.HasValue(key)) {
                 if (const std::optional<QList<TRateCap>> c = DecodeRateCaps(f.ReadFileParam(key)))
                     in.RateCaps = *c;
             }
         }},
        // after the keys of files written before, which their readers take without it
        {"CALC_COURTORIGINS",
         [](const TDailyFineInputs &in, tv::TCalcParams &p, const QString &key) {
             p.AddList(key, EncodeCourtOrigins(in.CourtOrigins));
         },
         [](TDailyFineInputs &in, const tv::TCalcFileContent &f, const QString &key) {
             // a file that does not say whose its courts are: not known
             TCourtOrigins unknown;
             for (TCourtOrigin &o : unknown)
                 o.source = TCourtSource::Unknown;
             // A missing or unreadable list, or one whose length is not three, marks every court
             // Unknown with its found data empty.
             in.CourtOrigins = DecodeCourtOrigins(f.ReadFileParam(key)).value_or(unknown);
         }},
    };
    return keys;
}

// The non-empty parts joined by commas and closed by a dot; empty when all are empty.
QString PartyDetails(const QStringList &parts)
{
    // Parts are trimmed and blank ones dropped. For example {"A", " ", "B"} gives "A, B.".
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.isEmpty() ? QString() : kept.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString AddressPart(const QString &address)
{
    // The caption is added only when an address is left after trimming.
    return address.trimmed().isEmpty() ? QString() : QStringLiteral("адрес: ") + address.trimmed();
}

} // namespace

tv::TTypedField PriceField()
{
    return {QStringLiteral("Цена договора"), 2};
}

tv::TTypedField KeyRateField()
{
    return {QStringLiteral("Ключевая ставка"), 4};
}

tv::TTypedField RateCapField(int row)
{
    return {QStringLiteral("Ограничения ставки: не выше, %"), 4, row};
}

TDailyFineInput ValidatedInput(const TDailyFineInputs &in)
{
    TDailyFineInput calc;
    // PriceField is also what MoneyKey writes the price with, so the file and the check read the
    // price the same way.
    const tv::TTypedRead<Money> price = tv::ReadTypedFigure(in.Price, PriceField());
    if (!price.ok())
        fail(price.problem);
    if (price.value->isZero())
        fail(tv::TypedProblem(PriceField(), in.Price, QStringLiteral("цена должна быть больше нуля")));
    // an empty rate counts as 0
    const tv::TTypedRead<Money> rate = tv::ReadTypedFigure(in.KeyRate, KeyRateField());
    // A blank rate passes and becomes 0 below. Text that is present but not a figure fails.
    if (!rate.ok() && !rate.blank)
        fail(rate.problem);
    // A date that is invalid while its typed text is not blank was typed but is not a date. A
    // blank text with no date passes.
    for (const auto &[date, typed, what] :
         {std::tuple{in.ContractDate, in.ContractDateTyped, "передачи квартиры по договору"},
          std::tuple{in.ActualDate, in.ActualDateTyped, "фактической передачи квартиры"}})
        if (!date.isValid() && !typed.trimmed().isEmpty())
            fail(QStringLiteral("Дата %1 «%2» не является датой.").arg(QString::fromUtf8(what), typed.trimmed()));
    calc.Price = *price.value;
    calc.KeyRate = rate.value.value_or(Money());
    calc.LawStatus = in.LawStatus;
    // the delay begins the day after the contractual date (art. 191 of the Civil Code)
    calc.Start = in.ContractDate.isValid() ? in.ContractDate.addDays(1) : QDate();
    calc.Finish = in.ActualDate;
    calc.Periods = in.Periods;
    calc.FivePercentLimit = in.FivePercentLimit;
    calc.RateCaps = in.RateCaps;
    // no delay: nothing else of the inputs matters
    if (in.ActualDate.isValid() && in.ContractDate.isValid() && in.ActualDate < in.ContractDate)
        fail(QStringLiteral("Дата фактической передачи квартиры (%1) раньше даты передачи квартиры по договору (%2).")
                 .arg(tv::DateText(in.ActualDate), tv::DateText(in.ContractDate)));
    // The day checks run only after all inputs are read, so a bad price or rate is reported first.
    // CheckInput then applies the calculation's own rules to the copied values.
    if (in.ActualDate.isValid() && in.ActualDate == in.ContractDate)
        fail(QStringLiteral("Квартира передана в день, указанный в договоре (%1): просрочки нет, неустойка не "
                            "начисляется.")
                 .arg(tv::DateText(in.ActualDate)));
    CheckInput(calc);
    return calc;
}

QStringList FileKeys()
{
    QStringList names;
    // The names come in the order of Keys(), the same order WriteInputs writes them.
    for (const TFileKey &k : Keys())
        names << QString::fromLatin1(k.name);
    return names;
}

void WriteInputs(const TDailyFineInputs &in, tv::TCalcParams &params)
{
    for (const TFileKey &k : Keys())
        k.write(in, params, QString::fromLatin1(k.name));
}

TDailyFineInputs ReadInputs(const tv::TCalcFileContent &file, QStringList *warnings)
{
    TDailyFineInputs in;
    for (const TFileKey &k : Keys())
        k.read(in, file, QString::fromLatin1(k.name));
    // Without a list to fill, the defaults are taken silently.
    if (!warnings)
        return in;
    // the defaults change the figure: the user has to know
    const QString periods = file.ReadFileParam(QStringLiteral("CALC_JSONPERIODS"));
    // A blank list was never written, so it takes the defaults without a warning. Only text that
    // is present but does not decode is reported.
    if (!periods.trimmed().isEmpty() && !DecodeExcludedPeriods(periods))
        *warnings << QStringLiteral("Список исключаемых периодов в файле не читается; взяты периоды по умолчанию. "
                                    "Проверьте их: от них зависит размер неустойки.");
    const QString caps = file.ReadFileParam(QStringLiteral("CALC_RATECAPS"));
    if (!caps.trimmed().isEmpty() && !DecodeRateCaps(caps))
        *warnings << QStringLiteral("Список ограничений ставки в файле не читается; взяты ограничения по умолчанию. "
                                    "Проверьте их: от них зависит размер неустойки.");
    return in;
}

namespace {
// A TCourtSource value serves as the index into this array, and its position is turned back into
// the value when decoding. The order must follow the enum.
const char *const kSourceNames[] = {"typed", "lookup", "unknown"};

QString JsonText(const nlohmann::json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
} // namespace

QString EncodeCourtOrigins(const TCourtOrigins &origins)
{
    // ordered_json keeps the key order. The third argument of dump escapes all non-ASCII text.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TCourtOrigin &o : origins) {
        nlohmann::ordered_json row;
        row["source"] = kSourceNames[int(o.source)];
        // The found court is written only for a looked-up source. Typed and unknown rows carry the
        // source alone.
        if (o.source == TCourtSource::LookUp) {
            row["name"] = o.found.title.toStdString();
            row["address"] = o.found.address.toStdString();
            row["parentName"] = o.found.parentTitle.toStdString();
            row["parentAddress"] = o.found.parentAddress.toStdString();
        }
        list.push_back(std::move(row));
    }
    return QString::fromStdString(list.dump(-1, ' ', true));
}

std::optional<TCourtOrigins> DecodeCourtOrigins(const QString &json)
{
    nlohmann::json list;
    try {
        list = tv::ParseJsonBounded(json.toStdString(), tv::kCalcListJsonLimits);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    TCourtOrigins origins;
    // The list must hold exactly three object rows, each with a known source. Any other shape
    // gives nullopt rather than a partial result.
    if (!list.is_array() || list.size() != origins.size())
        return std::nullopt;
    for (size_t i = 0; i < origins.size(); ++i) {
        const nlohmann::json &row = list[i];
        if (!row.is_object())
            return std::nullopt;
        const QString source = JsonText(row, "source");
        const auto known = std::find(std::begin(kSourceNames), std::end(kSourceNames), source.toStdString());
        if (known == std::end(kSourceNames))
            return std::nullopt;
        origins[i].source = TCourtSource(known - std::begin(kSourceNames));
        if (origins[i].source == TCourtSource::LookUp)
            origins[i].found = {JsonText(row, "name"), JsonText(row, "address"), JsonText(row, "parentName"),
                                JsonText(row, "parentAddress")};
    }
    return origins;
}

QString PayerName(const TDailyFineInputs &in)
{
    if (in.LawStatus == kLegalEntity)
        return in.OrgTitle.trimmed();
    // simplified() removes the double space a missing part leaves. Last name "A", no first name
    // and middle name "B" give "A B".
    return (in.LastName.trimmed() + QLatin1Char(' ') + in.FirstName.trimmed() + QLatin1Char(' ') +
            in.MiddleName.trimmed())
        .simplified();
}

QString PayerShort(const TDailyFineInputs &in)
{
    if (in.LawStatus == kLegalEntity)
        return in.OrgTitle.trimmed();
    QString initials;
    // Initials are upper-cased. "Ivanov", "ivan", "petrovich" give "Ivanov I.P.". Without a last
    // name, the trim leaves "I.P.".
    for (const QString &part : {in.FirstName.trimmed(), in.MiddleName.trimmed()})
        if (!part.isEmpty())
            initials += part.left(1).toUpper() + QLatin1Char('.');
    const QString last = in.LastName.trimmed();
    return initials.isEmpty() ? last : (last + QLatin1Char(' ') + initials).trimmed();
}

bool PayerDeclined(const TDailyFineInputs &in)
{
    // True only for a natural person with both a last name and a first name.
    return in.LawStatus != kLegalEntity && !in.LastName.trimmed().isEmpty() && !in.FirstName.trimmed().isEmpty();
}

TCourtText SplitCourtText(const QString &text)
{
    QStringList lines;
    // Blank lines are dropped. The first remaining line is the name, and the others are joined as
    // one address.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    TCourtText court;
    if (lines.isEmpty())
        return court;
    court.name = lines.takeFirst();
    // the address typed over several lines reads as one
    for (QString &line : lines)
        while (line.endsWith(QLatin1Char(',')))
            line = line.chopped(1).trimmed();
    // "Court\nstreet 1,\ncity" gives the name "Court" and the address "street 1, city". The
    // trailing comma is dropped before the join, so the comma does not double.
    court.address = lines.join(QStringLiteral(", "));
    return court;
}

QString JoinCourtText(const QString &name, const QString &address)
{
    // The layout SplitCourtText reads: the name on the first line and the address after it.
    return name + QLatin1Char('\n') + address;
}

namespace {

// Strips the separators a typed part leaves at its ends.
QString TrimPart(QString t)
{
    // A leading dot is kept, a trailing one is removed, so " : Moscow, " becomes "Moscow".
    // PartyDetails adds its own closing dot.
    static const QRegularExpression ends(QStringLiteral("^[\\s,;:]+|[\\s,;:.]+$"));
    return t.remove(ends);
}

// The developer as the document names it: the register's record, else as typed.
TTypedParty Developer(const TDailyFineInputs &in, const std::optional<TDevRecordData> &dev)
{
    // A register record wins over whatever was typed in the developer field.
    if (dev)
        return {dev->title.trimmed(), dev->inn.trimmed(), dev->ogrn.trimmed(), dev->address.trimmed()};
    return ParseTypedParty(in.DevTitle);
}

// The parties' lines: "Иванов Иван Иванович, адрес: г. Москва." and the developer's
// name, numbers and address; empty when nothing is known.
QString PayerDetails(const TDailyFineInputs &in)
{
    return PartyDetails({PayerName(in), AddressPart(in.PayerAddress)});
}

QString DeveloperDetails(const TTypedParty &dev)
{
    return PartyDetails({dev.name, dev.inn, dev.ogrn, AddressPart(dev.address)});
}

// "без 1 дня", "без 21 дня", "без 11 дней", "без 273 дней".
QString DaysAfterWithout(qint64 days)
{
    // Genitive after "без": a number ending in 1 but not in 11 takes "дня", all others "дней". For
    // example 21 gives "дня", 111 gives "дней".
    return days % 10 == 1 && days % 100 != 11 ? QStringLiteral("дня") : QStringLiteral("дней");
}

// A part's days, and the excluded days its dates span:
// "512, без 273 дней периода с 03.04.2020 по 31.12.2020".
QString PartDays(const TFinePart &part)
{
    QStringList gaps;
    for (const auto &[first, last] : part.Excluded) {
        // Runs are inclusive: 03.04.2020 to 31.12.2020 is 272 days between the dates plus 1, which
        // makes 273.
        const qint64 days = first.daysTo(last) + 1;
        gaps << QStringLiteral("%1 %2 периода с %3 по %4")
                    .arg(QString::number(days), DaysAfterWithout(days), tv::DateText(first), tv::DateText(last));
    }
    const QString days = QString::number(part.Days);
    if (gaps.isEmpty())
        return days;
    const QString last = gaps.takeLast();
    // One gap follows "без" as it is. Several gaps read "a, b и c".
    return days + QStringLiteral(", без ") +
           (gaps.isEmpty() ? last : gaps.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last);
}

// The days of the whole delay as the parts give theirs: the number counted, then the
// runs left out.
QString DelayDays(const TDailyFineResult &result)
{
    // A stand-alone part built only to reuse PartDays' wording for the whole delay.
    TFinePart whole;
    whole.Days = result.Days;
    whole.Excluded = result.Excluded;
    return PartDays(whole);
}

// "1 день", "3 дня", "11 дней", "273 дня".
QString DaysCount(qint64 days)
{
    const qint64 tens = days % 100, ones = days % 10;
    // Endings 11 to 14 take "дней", 1 takes "день", 2 to 4 take "дня", and all else "дней". For
    // example 273 gives "дня", 112 gives "дней", 21 gives "день".
    const char *word = tens >= 11 && tens <= 14 ? "дней" : ones == 1 ? "день" : ones >= 2 && ones <= 4 ? "дня" : "дней";
    return QString::number(days) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// The excluded days of the delay: "273 дня (с 03.04.2020 по 31.12.2020)"; several
// runs joined by "и" and their sum after them.
QString ExcludedDaysText(const TDailyFineResult &result)
{
    QStringList runs;
    for (const auto &[first, last] : result.Excluded)
        runs << QStringLiteral("%1 (с %2 по %3)")
                    .arg(DaysCount(first.daysTo(last) + 1), tv::DateText(first), tv::DateText(last));
    // No runs give an empty text, and one run is printed without a total. The total of two or more
    // comes from result.ExcludedDays.
    if (runs.size() < 2)
        return runs.join(QString());
    const QString last = runs.takeLast();
    return runs.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last + QStringLiteral(", всего ") +
           DaysCount(result.ExcludedDays);
}

} // namespace

std::array<QString, 3> CourtAddresses(const TDailyFineInputs &in, const std::optional<TDevRecordData> &dev,
                                      const std::optional<TObjRecordData> &obj)
{
    // The order of the returned array (payer, developer, object) is the index order of CourtTexts
    // and of the court flags.
    QString objAddress;
    if (obj) {
        objAddress = obj->address.trimmed();
    } else {
        // typed: the address after «адрес:», else the text as the document prints it
        objAddress = ParseTypedParty(in.ObjAddress).address;
        // A typed object text without an "адрес:" caption is taken whole, on one line.
        if (objAddress.isEmpty())
            objAddress = in.ObjAddress.simplified();
    }
    return {in.PayerAddress.trimmed(), Developer(in, dev).address, objAddress};
}

QString MissingPartiesNote(const TDailyFineInputs &in, const TDocumentContext &context)
{
    // Each party counts as missing when its name is empty. The developer's name comes from the
    // register record when there is one.
    const bool payer = PayerName(in).isEmpty();
    const bool developer = Developer(in, context.developer).name.isEmpty();
    if (payer && developer)
        return QStringLiteral("В документе не указаны истец и ответчик: заполните страницы «Дольщик (истец)» и "
                              "«Застройщик (ответчик)».");
    if (payer)
        return QStringLiteral("В документе не указан истец: заполните страницу «Дольщик (истец)».");
    if (developer)
        return QStringLiteral("В документе не указан ответчик: заполните страницу «Застройщик (ответчик)».");
    return QString();
}

TTypedParty ParseTypedParty(const QString &text)
{
    // Only the first match of each pattern is used. The lookarounds keep the marker from starting
    // inside a word and the digits from belonging to a longer run. "ООО Альфа ИНН 1234567890
    // адрес: г. Тверь" gives the name "ООО Альфа", the INN "ИНН 1234567890" and the address "г.
    // Тверь".
    static const QRegularExpression innRe(QStringLiteral("(?<![\\p{L}\\d])ИНН[\\s:№]*(\\d{12}|\\d{10})(?!\\d)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ogrnRe(
        QStringLiteral("(?<![\\p{L}\\d])(ОГРНИП|ОГРН)[\\s:№]*(\\d{15}|\\d{13})(?!\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addressRe(QStringLiteral("(?<!\\p{L})(юридический\\s+)?адрес\\s*:?"),
                                              QRegularExpression::CaseInsensitiveOption);
    TTypedParty p;
    const QString t = text.simplified();
    qsizetype nameEnd = t.size();
    qsizetype numbersEnd = -1;
    QList<qsizetype> numberStarts;
    if (const QRegularExpressionMatch m = innRe.match(t); m.hasMatch()) {
        p.inn = QStringLiteral("ИНН ") + m.captured(1);
        // The name ends at the earliest marker found: INN, OGRN or the address caption.
        nameEnd = std::min(nameEnd, m.capturedStart());
        numbersEnd = std::max(numbersEnd, m.capturedEnd());
        numberStarts << m.capturedStart();
    }
    if (const QRegularExpressionMatch m = ogrnRe.match(t); m.hasMatch()) {
        // The marker is upper-cased, so a typed "огрн" comes out as "ОГРН".
        p.ogrn = m.captured(1).toUpper() + QLatin1Char(' ') + m.captured(2);
        nameEnd = std::min(nameEnd, m.capturedStart());
        numbersEnd = std::max(numbersEnd, m.capturedEnd());
        numberStarts << m.capturedStart();
    }
    if (const QRegularExpressionMatch m = addressRe.match(t); m.hasMatch()) {
        // the address runs to the numbers that follow it, or to the end
        qsizetype end = t.size();
        // Only numbers that start after the caption end the address. A number before it does not
        // cut it.
        for (qsizetype start : numberStarts)
            if (start > m.capturedStart())
                end = std::min(end, start);
        p.address = TrimPart(t.mid(m.capturedEnd(), end - m.capturedEnd()));
        nameEnd = std::min(nameEnd, m.capturedStart());
    } else if (numbersEnd >= 0) {
        // Without a caption, whatever follows the last number is taken as the address.
        p.address = TrimPart(t.mid(numbersEnd));
    }
    p.name = t.left(nameEnd);
    // Trailing separators are removed, but a trailing dot stays, unlike in TrimPart.
    p.name = p.name.remove(QRegularExpression(QStringLiteral("[\\s,;:]+$")));
    return p;
}

QString DailyRateFraction(tv::Money keyRate, int lawStatus)
{
    // kept on one line: the figures of a fraction are read together
    return tv::MoneyEditText(keyRate) + (lawStatus == kLegalEntity ? QStringLiteral("\u00a0%\u00a0/\u00a0300")
                                                                   : QStringLiteral("\u00a0%\u00a0/\u00a0150"));
}

QString DailyRatePercent(tv::Money keyRate, int lawStatus)
{
    const int divisor = lawStatus == kLegalEntity ? 300 : 150;
    const qint64 raw = keyRate.raw();
    // An exact quotient in Money's units is printed plainly. Otherwise it is rounded half away
    // from zero to Money's smallest unit and marked with "≈".
    if (raw % divisor == 0)
        return tv::MoneyEditText(tv::Money::fromRaw(raw / divisor)) + QStringLiteral("\u00a0%");
    const qint64 rounded = tv::roundDiv(raw, divisor, tv::Rounding::HalfAwayFromZero);
    return QStringLiteral("≈\u00a0") + tv::MoneyEditText(tv::Money::fromRaw(rounded)) + QStringLiteral("\u00a0%");
}

TVariables DocumentVariables(const TDailyFineInputs &in, const TDailyFineInput &calc, const TDailyFineResult &result,
                             const TDocumentContext &context)
{
    const QString payer = PayerName(in);
    // A court index outside 0..2 falls back to the payer's court.
    const int index = in.SelectedCourt >= 0 && in.SelectedCourt < 3 ? in.SelectedCourt : 0;
    const TCourtText court = SplitCourtText(in.CourtTexts[size_t(index)]);
    const TTypedParty dev = Developer(in, context.developer);
    // the daily rate is shown also when there is no delay
    TDailyFineResult dailyRate;
    // The result carries only the daily-rate fraction, the raw key rate over kScale × 150 (or ×
    // 300), so DailyRateText can print it without a delay result.
    dailyRate.DailyRateNum = calc.KeyRate.raw();
    dailyRate.DailyRateDen = Money::kScale * (calc.LawStatus == kLegalEntity ? 300 : 150);
    const std::optional<TObjRecordData> &obj = context.object;
    const QString payerShort = PayerShort(in);
    TVariables vars = {
        {QStringLiteral("PayerAddress"), in.PayerAddress.trimmed()},
        {QStringLiteral("Payer"), payer},
        {QStringLiteral("PayerShort"), payerShort},
        {QStringLiteral("PayerDetails"), PayerDetails(in)},
        {QStringLiteral("PayerShortTP"), context.payerShortTP},
        // the name under the signature line, or a line to write it by hand
        {QStringLiteral("SignatureName"), payerShort.isEmpty() ? QStringLiteral("________________") : payerShort},
        {QStringLiteral("ContractSum"), tv::MoneyText(calc.Price.rounded(2, tv::Rounding::HalfAwayFromZero))},
        // as templates written for the earlier program use them: "16 × 1/150 = 0,106666666666667"
        {QStringLiteral("KeyRateRaschet"),
         tv::MoneyEditText(calc.KeyRate) +
             (calc.LawStatus == kLegalEntity ? QStringLiteral(" × 1/300") : QStringLiteral(" × 1/150"))},
        {QStringLiteral("KeyRateBase"), tv::MoneyEditText(calc.KeyRate)},
        {QStringLiteral("KeyRate"), DailyRateText(dailyRate)},
        // as a reader checks it: "16 % / 150 (≈ 0,1067 %)"
        {QStringLiteral("DailyRate"), DailyRateFraction(calc.KeyRate, calc.LawStatus)},
        {QStringLiteral("DailyRateValue"), DailyRatePercent(calc.KeyRate, calc.LawStatus)},
        {QStringLiteral("FineValue"), tv::MoneyText(result.Fine)},
        {QStringLiteral("DateRangeFrom"), tv::DateText(calc.Start)},
        {QStringLiteral("DateRangeTo"), tv::DateText(calc.Finish)},
        {QStringLiteral("CalcMethodName"), QStringLiteral("На день фактического исполнения")},
        // the days counted, and those left out with their dates: "124, без 273 дней периода с … по …"
        {QStringLiteral("DateRangeSummarySize"), DelayDays(result)},
        {QStringLiteral("DeveloperCourt"), court.name},
        {QStringLiteral("DeveloperCourtAddress"), court.address},
        {QStringLiteral("Developer"), dev.name},
        {QStringLiteral("DeveloperInn"), dev.inn},
        {QStringLiteral("DeveloperOgrn"), dev.ogrn},
        {QStringLiteral("DeveloperAddress"), dev.address},
        {QStringLiteral("DeveloperDetails"), DeveloperDetails(dev)},
        {QStringLiteral("Object"), obj ? obj->comNm : in.ObjAddress.trimmed()},
        {QStringLiteral("ObjectCompleteDate"), obj && obj->start.isValid() ? tv::DateText(obj->start) : QString()},
        {QStringLiteral("ObjectAddress"), obj ? obj->address : QString()},
    };
    // no line breaks inside «д. 64», «№ 326», «5 %» or between an amount and «руб.»
    for (auto &[name, value] : vars)
        value = tv::NoBreakText(value);
    return vars;
}

QList<TDocumentTable> DocumentTables(const TDailyFineInputs &in, const TDailyFineInput &calc,
                                     const TDailyFineResult &result, const TDocumentContext &context)
{
    // price × days × daily rate = sum, the daily rate as a fraction of the yearly one
    auto computation = [&](int days, tv::Money rate, tv::Money sum) {
        // Every sum in the computation uses result.ContractSum and the payer's divisor, so each
        // line reads the same way.
        return QStringLiteral("%1 × %2 × %3 = %4")
            .arg(tv::MoneyText(result.ContractSum), QString::number(days), DailyRateFraction(rate, calc.LawStatus),
                 tv::MoneyText(sum));
    };
    // Every table is returned whatever the case. Only the rows depend on it: zero or one row, or
    // one row for each part in Parts.
    TDocumentTable oneRate{QStringLiteral("OneRate"), {QStringLiteral("Days"), QStringLiteral("Calc")}, {}};
    TDocumentTable parts{QStringLiteral("Parts"),
                         {QStringLiteral("Period"), QStringLiteral("Days"), QStringLiteral("Rate"),
                          QStringLiteral("Basis"), QStringLiteral("DailyRate"), QStringLiteral("Calc"),
                          QStringLiteral("Sum")},
                         {}};
    // each part as a reader computes it: its own product rounded to kopecks
    auto partSum = [&](const TFinePart &part) {
        const Int128 divisor = calc.LawStatus == kLegalEntity ? 300 : 150;
        // Days × price × rate in raw units, divided by the divisor × 100000000 and rounded half
        // away from zero to kopecks: the sum a reader gets for this part alone.
        const Int128 num = tv::checkedMul(tv::checkedMul(part.Days, result.ContractSum.raw()), part.Rate.raw());
        return Money::fromKopecks(tv::roundDiv(num, divisor * 100000000, tv::Rounding::HalfAwayFromZero));
    };
    Money partsTotal;
    // Without a capped rate, a single line uses the key rate for the whole delay, and its sum is
    // result.Uncapped. With a cap, each part gets its own row in Parts.
    if (!result.RateCapped) {
        oneRate.rows << QStringList{QString::number(result.Days),
                                    computation(result.Days, calc.KeyRate, result.Uncapped)};
    } else {
        for (const TFinePart &part : result.Parts) {
            const QString rate = tv::MoneyEditText(part.Rate);
            QString basis = part.Capped ? QStringLiteral("ставка не выше %1 % годовых").arg(rate)
                                        : QStringLiteral("ключевая ставка ЦБ РФ %1 % годовых").arg(rate);
            if (part.Capped && !part.Decree.trimmed().isEmpty())
                basis += QStringLiteral(", ") + part.Decree.trimmed();
            const Money sum = partSum(part);
            partsTotal += sum;
            parts.rows << QStringList{
                QStringLiteral("с %1 по %2").arg(tv::DateText(part.First), tv::DateText(part.Last)),
                PartDays(part),
                rate,
                basis,
                DailyRateFraction(part.Rate, calc.LawStatus) + QStringLiteral(" (") +
                    DailyRatePercent(part.Rate, calc.LawStatus) + QLatin1Char(')'),
                computation(part.Days, part.Rate, sum),
                tv::MoneyText(sum)};
        }
    }
    // the penalty is rounded once, from the exact sum of the parts: said when that
    // differs from the sum of the parts as printed
    TDocumentTable rounding{QStringLiteral("RoundingNote"), {QStringLiteral("PartsTotal")}, {}};
    // Parts printed as 10.00 and 10.00 from exact sums of 10.004 each add up to 20.00, while the
    // total rounded once is 20.01. Only then does the note get its row.
    if (result.RateCapped && partsTotal != result.Uncapped)
        rounding.rows << QStringList{tv::MoneyText(partsTotal)};
    // the days left out of the delay, in every layout: the sentence that says so only then
    TDocumentTable excluded{QStringLiteral("ExcludedDays"), {QStringLiteral("Days"), QStringLiteral("Periods")}, {}};
    if (result.ExcludedDays > 0)
        excluded.rows << QStringList{QString::number(result.ExcludedDays), ExcludedDaysText(result)};
    TDocumentTable limit{QStringLiteral("Limit"), {QStringLiteral("Uncapped"), QStringLiteral("Limit")}, {}};
    if (result.CapApplied)
        limit.rows << QStringList{tv::MoneyText(result.Uncapped), tv::MoneyText(result.Limit)};
    TDocumentTable object{QStringLiteral("ObjectLine"), {QStringLiteral("Details")}, {}};
    QString details;
    // Register data: the name and address, then the completion date after "; ", closed by a dot.
    // Empty parts are left out.
    if (const std::optional<TObjRecordData> &obj = context.object) {
        // what the register does not know is left out
        QStringList head;
        for (const QString &part : {obj->comNm.trimmed(), AddressPart(obj->address)})
            if (!part.isEmpty())
                head << part;
        QString text = head.join(QStringLiteral(", "));
        if (obj->start.isValid())
            text += (text.isEmpty() ? QString() : QStringLiteral("; ")) +
                    QStringLiteral("дата завершения строительства: ") + tv::DateText(obj->start);
        details = text.isEmpty() ? QString() : text + QLatin1Char('.');
    } else {
        // typed, not picked from the register: as typed
        details = PartyDetails({in.ObjAddress});
    }
    if (!details.isEmpty())
        object.rows << QStringList{details};
    // a party's line only with something after its caption; the author's ends the sentence
    auto line = [](const char *name, const char *field, const QString &value) {
        TDocumentTable t{QString::fromLatin1(name), {QString::fromLatin1(field)}, {}};
        if (!value.isEmpty())
            t.rows << QStringList{value};
        return t;
    };
    // The author's name gets a closing dot unless it already ends with one.
    QString author = context.payerShortTP.trimmed();
    if (!author.isEmpty() && !author.endsWith(QLatin1Char('.')))
        author += QLatin1Char('.');
    QList<TDocumentTable> tables = {
        oneRate,
        parts,
        excluded,
        rounding,
        limit,
        object,
        line("PayerLine", "Details", PayerDetails(in)),
        line("DeveloperLine", "Details", DeveloperDetails(Developer(in, context.developer))),
        line("AuthorLine", "Name", author)};
    // Applied to every cell, as DocumentVariables does to its values.
    for (TDocumentTable &t : tables)
        for (QStringList &row : t.rows)
            for (QString &value : row)
                value = tv::NoBreakText(value);
    return tables;
}

} // namespace tv::dailyfine
