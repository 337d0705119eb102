/*
 * Turns the state-duty frame's plain inputs into captions, field problems, the scale's record, the
 * single claim's duty and its result text, and reads and writes them in the calculation file. The
 * kFields table drives captions and ValidateInputs, which reports problems in table order.
 * FieldProblem reaches each text through a member pointer, and the court order through the
 * threshold rule instead. The GspKeys table drives both WriteInputs and ReadInputs, so the file is
 * written and read in the same key order. Memo texts keep LF in memory and CR LF in the file.
 */
#include "frames/gsp/GspInputs.h"

#include "frames/gsp/GspPages.h"
#include "services/APPCalcFile.h"
#include "services/PlainTextReport.h"
#include "services/Texts.h"

namespace tv::gsp {

using tv::Money;

namespace {

// One row per field. When text is null (the court order), FieldProblem handles the field before
// any dereference.
struct TFieldInfo
{
    TGspField field;
    const char *caption;
    QString TGspInputs::*text; // null for the court order
};

// The row order is the order in which ValidateInputs reports problems.
const TFieldInfo kFields[] = {
    {TGspField::Claim, "Цена иска", &TGspInputs::Claim},
    {TGspField::CourtOrder, "Судебный приказ", nullptr},
    {TGspField::NonPropertyDuty, "Госпошлина (неимущественный характер)", &TGspInputs::NonPropertyDuty},
    {TGspField::Add1, "Дополнительно прибавить (1)", &TGspInputs::Add1},
    {TGspField::Add2, "Дополнительно прибавить (2)", &TGspInputs::Add2},
    {TGspField::Add3, "Дополнительно прибавить (3)", &TGspInputs::Add3},
    {TGspField::Add4, "Дополнительно прибавить (4)", &TGspInputs::Add4},
    {TGspField::InitialClaim, "Цена иска (первоначально)", &TGspInputs::InitialClaim},
    {TGspField::ChangedClaim, "Цена иска (измененная)", &TGspInputs::ChangedClaim},
    {TGspField::DistributionClaim, "Цена иска (распределение)", &TGspInputs::DistributionClaim},
    {TGspField::Satisfied, "Удовлетворено", &TGspInputs::Satisfied},
    {TGspField::Denied, "Отказано", &TGspInputs::Denied},
};

const TFieldInfo &InfoOf(TGspField field)
{
    for (const TFieldInfo &f : kFields)
        if (f.field == field)
            return f;
    return kFields[0]; // not reached: every field has a row
}

// Each LF becomes CR LF, so "1\n2" is written as "1\r\n2".
QString MemoToFile(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// CR LF must be replaced before a lone CR. In the other order "\r\n" would turn into "\n\n" and
// add an empty line.
QString MemoFromFile(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

QString FieldCaption(TGspField field)
{
    return QString::fromUtf8(InfoOf(field).caption);
}

// A claim text that is no amount gives nullopt here. Its problem is the Claim field's, so it is
// not reported twice.
std::optional<QString> CourtOrderProblemFor(const TGSPInputData &record, const QString &claimText)
{
    const TAmountCheck claim = CheckAmount(claimText);
    if (!claim.ok() || CourtOrderAllowed(record, *claim.value))
        return std::nullopt;
    return CourtOrderProblemText(record.CourtType);
}

// The record takes court, instance and court-order flag from the inputs. The claim is judged from
// the typed text.
std::optional<QString> CourtOrderProblem(const TGspInputs &inputs, const TGSPInputData &previous)
{
    return CourtOrderProblemFor(RecordOf(inputs, previous), inputs.Claim);
}

std::optional<TGspProblem> FieldProblem(const TGspInputs &inputs, TGspField field)
{
    // CourtOrder has a null text pointer and must be handled here, before the member-pointer read
    // below.
    if (field == TGspField::CourtOrder) {
        if (const std::optional<QString> why = CourtOrderProblem(inputs))
            return TGspProblem{field, *why};
        return std::nullopt;
    }
    // The caption goes into the message, so the problem names its field.
    const TAmountCheck check = CheckAmount(inputs.*(InfoOf(field).text), FieldCaption(field));
    if (check.ok())
        return std::nullopt;
    return TGspProblem{field, check.problem};
}

QList<TGspProblem> ValidateInputs(const TGspInputs &inputs)
{
    QList<TGspProblem> problems;
    for (const TFieldInfo &f : kFields)
        if (std::optional<TGspProblem> p = FieldProblem(inputs, f.field))
            problems << *p;
    return problems;
}

// Starts from `previous`, so BasicDebt, FineDebt and CalcType, and any court or instance no flag
// selects, stay as they were.
TGSPInputData RecordOf(const TGspInputs &inputs, const TGSPInputData &previous)
{
    TGSPInputData r = previous;
    // The first checked option wins: general court before arbitration court, and first instance
    // before appeal, cassation and Supreme Court.
    if (inputs.GeneralCourt)
        r.CourtType = 0;
    else if (inputs.ArbitrationCourt)
        r.CourtType = 1;
    if (inputs.FirstInstance)
        r.Instance = 0;
    else if (inputs.Appeal)
        r.Instance = 1;
    else if (inputs.Cassation)
        r.Instance = 2;
    else if (inputs.SupremeCourt)
        r.Instance = 3;
    // Only LegalEntity is read, so NaturalPerson has no effect here. Any unchecked LegalEntity
    // makes the payer a natural person (1).
    r.PayerType = inputs.LegalEntity ? 0 : 1;
    r.IsCourtCommand = inputs.CourtOrder;
    r.IsConsumerProtection = inputs.ConsumerProtection;
    // A text that is no amount gives a zero claim, not a failure.
    r.DebtSum = AmountOrZero(inputs.Claim);
    return r;
}

std::optional<Money> SingleClaimDuty(const TGspInputs &inputs, const TGSPInputData &previous)
{
    const TAmountCheck claim = CheckAmount(inputs.Claim);
    // Both checks must pass before any figure is produced. A claim of 600 000 with a court order
    // in a general court at first instance gives nullopt, because the threshold there is 500 000.
    if (!claim.ok() || CourtOrderProblem(inputs, previous))
        return std::nullopt;
    TGSPInputData record = RecordOf(inputs, previous);
    // The checked value replaces the zero that RecordOf puts in for text that is no amount.
    record.DebtSum = *claim.value;
    return CalcStateDuty(record);
}

QString ResultReport(const TGSPInputData &record, const QString &claimText, const QString &dutyText,
                     const QStringList &problems)
{
    static const char *const instances[] = {
        "Первая инстанция",
        "Апелляционная жалоба, частная жалоба, кассационная жалоба, на судебный приказ",
        "Кассационная жалоба",
        "Кассационная или надзорная жалоба в ВС РФ, жалоба на определение ВС РФ",
    };
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Да") : QStringLiteral("Нет"); };
    tv::TPlainTextReport report;
    report.Field(QStringLiteral("Суд"), record.CourtType == 1
                                            ? QStringLiteral("Арбитражный суд")
                                            : QStringLiteral("Суд общей юрисдикции или мировой судья"));
    // An instance outside 0..3 prints an empty value instead of indexing past the table.
    report.Field(QStringLiteral("Инстанция"), record.Instance >= 0 && record.Instance <= 3
                                                  ? QString::fromUtf8(instances[record.Instance])
                                                  : QString());
    report.Field(QStringLiteral("Плательщик ГП"),
                 record.PayerType == 0 ? QStringLiteral("Юридическое лицо") : QStringLiteral("Физическое лицо"));
    report.Field(QStringLiteral("Судебный приказ"), yesNo(record.IsCourtCommand));
    report.Field(QStringLiteral("Защита прав потребителей"), yesNo(record.IsConsumerProtection));
    // a text that is no amount gives no figure; the problems below say why
    const TAmountCheck claim = CheckAmount(claimText);
    if (claim.ok())
        report.Amount(QStringLiteral("Сумма"), *claim.value);
    const TAmountCheck duty = CheckAmount(dutyText);
    // The trimmed-empty test keeps a blank duty text from appearing as a figure.
    if (duty.ok() && !dutyText.trimmed().isEmpty())
        report.Amount(QStringLiteral("Госпошлина"), *duty.value);
    for (const QString &p : problems)
        report.Line(p);
    // amounts, «руб.» and article numbers stay on one line with what they belong to
    return tv::NoBreakText(report.Text());
}

// ---- The calculation file ----

const std::vector<TGspKey> &GspKeys()
{
    using I = TGspInputs;
    // A row with a text pointer is a text key, and a row with a flag pointer is a flag key. Only
    // MassClaims is a memo.
    static const std::vector<TGspKey> keys = {
        {"CALC_P1_Claim", &I::Claim},
        {"CALC_P1_CourtOrder", nullptr, &I::CourtOrder},
        {"CALC_P1_ConsumerProtection", nullptr, &I::ConsumerProtection},
        {"CALC_CorrectCourtOptionFor500", nullptr, &I::CorrectCourtOptionFor500},
        {"CALC_P1_SOU", nullptr, &I::GeneralCourt},
        {"CALC_P1_AS", nullptr, &I::ArbitrationCourt},
        {"CALC_P1_FI", nullptr, &I::FirstInstance},
        {"CALC_P1_AK", nullptr, &I::Appeal},
        {"CALC_P1_NI", nullptr, &I::Cassation},
        {"CALC_P1_KN", nullptr, &I::SupremeCourt},
        {"CALC_P1_FL", nullptr, &I::NaturalPerson},
        {"CALC_P1_UL", nullptr, &I::LegalEntity},
        {"CALC_P1_MassCalc", &I::MassClaims, nullptr, true},
        {"CALC_P2_StateDuty_n", &I::NonPropertyDuty},
        {"CALC_P2_Add1", &I::Add1},
        {"CALC_P2_Add2", &I::Add2},
        {"CALC_P2_Add3", &I::Add3},
        {"CALC_P2_Add4", &I::Add4},
        {"CALC_P3_Claim1", &I::InitialClaim},
        {"CALC_P3_Claim2", &I::ChangedClaim},
        {"CALC_P4_Claim", &I::DistributionClaim},
        {"CALC_P4_Satisfied", &I::Satisfied},
        {"CALC_P4_Denied", &I::Denied},
    };
    return keys;
}

void WriteInputs(const TGspInputs &inputs, tv::TCalcParams &params)
{
    for (const TGspKey &k : GspKeys()) {
        const QString key = QString::fromLatin1(k.name);
        // The flag pointer decides the kind: a row without one is written as text.
        if (k.flag)
            params.AddFlag(key, inputs.*k.flag);
        else
            params.AddText(key, k.lines ? MemoToFile(inputs.*k.text) : inputs.*k.text);
    }
}

TGspInputs ReadInputs(const tv::TCalcFileContent &file, const TGspInputs &defaults)
{
    TGspInputs in = defaults;
    for (const TGspKey &k : GspKeys()) {
        const QString key = QString::fromLatin1(k.name);
        if (k.flag) {
            // The default, encoded, is the fallback for a missing key. A stored value that does
            // not decode falls back to the default too.
            const bool def = defaults.*k.flag;
            in.*k.flag = tv::DecodeCalcFlag(file.ReadFileParam(key, tv::EncodeCalcFlag(def))).value_or(def);
        } else if (k.lines) {
            // The default goes through MemoToFile so that, if it is used as the fallback,
            // MemoFromFile turns it back into the same text.
            in.*k.text = MemoFromFile(file.ReadFileParam(key, MemoToFile(defaults.*k.text)));
        } else {
            in.*k.text = file.ReadFileParam(key, defaults.*k.text);
        }
    }
    return in;
}
} // namespace tv::gsp
