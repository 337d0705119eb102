// A housing-penalty Run without a window: what it sends for the mode and the tab, how
// the answers become the document or why they do not, when Run is on, the premise
// limit and the import folder.

#include "frames/hcpenalties/HCPenaltiesRun.h"

#include "HCTestSupport.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"
#include "services/APPConfig.h"
#include "services/APPTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Every Run in these tests is planned for this day, which is why the expected requests carry
// 01.06.2024 as "stop" and, in the fast mode, as "exact_date".
const QDate kToday(2024, 6, 1);

// Builds one accrual row. Its date appears as both "debt_start" and "start" in the request, and
// its part as "part". A fresh guid on each call keeps rows from sharing one.
TOperationRow Accrual(QDate date, Money debt, const QString &part = QStringLiteral("1/1"))
{
    TOperationRow r;
    r.guid = NewGuid();
    r.date = date;
    r.debt = debt;
    r.part = part;
    r.srvcType = 0;
    return r;
}

TPremise Premise(const QString &name, const QList<TOperationRow> &rows)
{
    // The fields go in the order guid, name, address, rows. The address is the name plus "
    // street", so every premise has one until a test clears it.
    return {NewGuid(), name, name + QStringLiteral(" street"), rows};
}

THCPenaltiesInputs PremiseInputs()
{
    // The defaults are taken for kToday. The expected requests show that their end date is that
    // day.
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(kToday);
    in.mode = THCMode::Premises;
    // Flat A holds 100 roubles from 10.01.2024 and Flat B holds 200 from 10.02.2024. These are
    // exactly the debts written out in flatA and flatB below.
    in.premises = {Premise(QStringLiteral("Flat A"), {Accrual(QDate(2024, 1, 10), Money::fromRoubles(100))}),
                   Premise(QStringLiteral("Flat B"), {Accrual(QDate(2024, 2, 10), Money::fromRoubles(200))})};
    return in;
}

// A template whose visible text holds the premise's name and its whole debt.
QByteArray Template(const char *keywords = "\\ПомещениеИмя\\ \\Долг\\")
{
    // The keywords are escaped as RTF text and wrapped in a bare rtf1 group. The Cyrillic keywords
    // therefore reach the filler in the form a real template would carry.
    return "{\\rtf1\\ansi " + richtext::TRtfReport::escapeText(QString::fromUtf8(keywords)) + "}";
}

TPremiseOutcome Answered(int debt, int penalty)
{
    // A successful outcome holds the debt and penalty totals with an empty failure text. A failed
    // one is written {{}, text}, as in the failure cases below.
    return {TCalcTotals{Money::fromRoubles(debt), Money::fromRoubles(penalty)}, {}};
}

TEST(HCRun, WhatARunSendsForItsModeAndTab)
{
    THCPenaltiesInputs in = PremiseInputs();
    // parameters other than the defaults, so that a request of other parameters shows
    in.params.type = 1;
    in.params.method = 0;
    in.params.zeroPenalty = false;
    // what the service gets for each premise, written out
    const QByteArray flatA =
        R"({"type":1,"correct_debt_dates":false,"rate":2,"method":0,"stop":"01.06.2024","zero_penalty":false,)"
        R"("special_rate":true,"debts":[{"debt_start":"10.01.2024","start":"10.01.2024","amount":100,"part":"1/1"}],)"
        R"("payments":[]})";
    const QByteArray flatB =
        R"({"type":1,"correct_debt_dates":false,"rate":2,"method":0,"stop":"01.06.2024","zero_penalty":false,)"
        R"("special_rate":true,"debts":[{"debt_start":"10.02.2024","start":"10.02.2024","amount":200,"part":"1/1"}],)"
        R"("payments":[]})";
    const QString waitA = QStringLiteral("Расчет по помещению «Flat A»…");
    const QString waitB = QStringLiteral("Расчет по помещению «Flat B»…");
    // Tab 0 stands for all premises, and tab n for the n-th premise, so tab 1 is Flat A and tab 2
    // is Flat B. Tab 3 is past the last premise: nothing is computed, yet the problem stays empty.
    const struct
    {
        const char *name;
        int tab;
        QStringList premises;
        QList<QByteArray> requests;
        QStringList waitTexts;
        QString waitText; // the first premise's, or a plain one when none is computed
    } cases[] = {{"all-premises tab: every premise",
                  0,
                  {QStringLiteral("Flat A"), QStringLiteral("Flat B")},
                  {flatA, flatB},
                  {waitA, waitB},
                  waitA},
                 {"a premise tab: that premise", 2, {QStringLiteral("Flat B")}, {flatB}, {waitB}, waitB},
                 {"the first premise tab", 1, {QStringLiteral("Flat A")}, {flatA}, {waitA}, waitA},
                 {"no premise at the tab", 3, {}, {}, {}, QStringLiteral("Расчет…")}};
    for (const auto &c : cases) {
        // The same inputs are planned once per tab, so only the tab decides which premises and
        // requests come out.
        const THCRun run = PlanRun(in, c.tab, kToday);
        EXPECT_EQ(run.mode, THCMode::Premises) << c.name;
        EXPECT_TRUE(run.problem.isEmpty()) << c.name;
        EXPECT_EQ(run.templateName, QStringLiteral("tplHCPenalties.rtf")) << c.name;
        QStringList names;
        for (const TPremise &p : run.premises)
            names << p.name;
        EXPECT_EQ(names, c.premises) << c.name;
        EXPECT_EQ(run.requests, c.requests) << c.name;
        EXPECT_EQ(run.waitTexts, c.waitTexts) << c.name;
        EXPECT_EQ(run.waitText, c.waitText) << c.name;
    }
}

TEST(HCRun, FastRunSendsOneRequestOfItsSumAndDate)
{
    THCPenaltiesInputs in = PremiseInputs();
    in.mode = THCMode::Fast;
    in.fastFrom = QDate(2023, 3, 1);
    // A blank groups the thousands and a comma marks the decimals. The request below carries this
    // sum as 15000.5.
    in.fastSum = QStringLiteral("15 000,50");
    // Tab 1 is passed, but the fast mode ignores tabs and takes no premise.
    const THCRun run = PlanRun(in, 1, kToday);
    EXPECT_TRUE(run.problem.isEmpty());
    EXPECT_EQ(run.templateName, QStringLiteral("tplHCFastPenalties.rtf"));
    EXPECT_TRUE(run.premises.isEmpty()); // the premises are not the fast mode's
    EXPECT_TRUE(run.waitTexts.isEmpty());
    // the fast mode's own parameters, whatever the parameters page holds
    EXPECT_EQ(run.requests,
              QList<QByteArray>{
                  R"({"type":2,"correct_debt_dates":true,"rate":4,"exact_date":"01.06.2024","method":1,)"
                  R"("stop":"01.06.2024","zero_penalty":false,)"
                  R"("debts":[{"debt_start":"01.03.2023","start":"01.03.2023","amount":15000.5,"part":"1"}]})"});
    EXPECT_EQ(run.today, kToday);
    EXPECT_EQ(run.waitText, QStringLiteral("Расчет пеней…"));
}

TEST(HCRun, InputsThatCannotBeCalculatedSendNothing)
{
    // The defaults are already in the fast mode: a Run from them uses the fast template, as the
    // fast document test below shows.
    THCPenaltiesInputs fast = THCPenaltiesInputs::Defaults(kToday);
    // The sum carries a currency word after the number, so it is not a number and nothing is sent.
    fast.fastSum = QStringLiteral("15 000,5 руб.");
    THCPenaltiesInputs badRow = PremiseInputs();
    badRow.premises[1].rows[0].part = QStringLiteral("x");
    THCPenaltiesInputs noStop = PremiseInputs();
    noStop.params.stop = QDate();
    const QString badRowSays = QStringLiteral(
        "Помещение «Flat B», запись от 10.02.2024: «Доля»: «x» — доля пишется дробью N/M из цифр, например 1/2.");
    const struct
    {
        const char *name;
        THCPenaltiesInputs inputs;
        int tab;
        QString problem;
    } cases[] = {{"fast without a sum", fast, 0,
                  QStringLiteral("«Сумма долга»: «15 000,5 руб.» — это не число: пишутся цифры и одна десятичная "
                                 "запятая, например 12 500,50.")},
                 {"a premise's bad row", badRow, 0, badRowSays},
                 {"the bad row's premise alone", badRow, 2, badRowSays},
                 {"no end date", noStop, 0, QStringLiteral("Укажите конечную дату расчета.")}};
    for (const auto &c : cases) {
        const THCRun run = PlanRun(c.inputs, c.tab, kToday);
        EXPECT_EQ(run.problem, c.problem) << c.name;
        EXPECT_TRUE(run.requests.isEmpty()) << c.name;
    }
    // a bad row of another premise does not stop a Run of a sound one
    EXPECT_TRUE(PlanRun(badRow, 1, kToday).problem.isEmpty());
}

TEST(HCRun, AnsweredPremisesBecomeOnePartEach)
{
    const THCRun run = PlanRun(PremiseInputs(), 0, kToday);
    // Outcomes are matched to run.premises by position. The first answer fills Flat A's part and
    // the second fills Flat B's.
    const THCDocumentParts doc = BuildRunDocument(run, Template(), {Answered(100, 10), Answered(200, 20)});
    EXPECT_TRUE(doc.failure.isEmpty());
    ASSERT_EQ(doc.parts.size(), 2);
    // The debt keyword is filled with debt plus penalty: 100 + 10 is written "110,00", with a
    // decimal comma and two places.
    EXPECT_TRUE(doc.parts[0].contains("Flat A 110,00")) << doc.parts[0].toStdString();
    EXPECT_TRUE(doc.parts[1].contains("Flat B 220,00")) << doc.parts[1].toStdString();
}

TEST(HCRun, AnyPremiseThatFailsLeavesNoDocumentAndIsNamed)
{
    const THCRun run = PlanRun(PremiseInputs(), 0, kToday);
    // Each failure begins with this line, and then one line per premise that went wrong, in
    // premise order.
    const QString head = QStringLiteral("Расчет не выполнен, документ не изменен.\n");
    const struct
    {
        const char *name;
        QList<TPremiseOutcome> outcomes;
        QByteArray templ;
        QString failure;
    } cases[] = {
        {"the service's failure",
         {Answered(100, 10), {{}, QStringLiteral("сбой")}},
         Template(),
         head + QStringLiteral("«Flat B»: сбой")},
        {"answers missing (cancelled)",
         {Answered(100, 10)},
         Template(),
         head + QStringLiteral("«Flat B»: расчет не выполнен")},
        {"no answer at all",
         {},
         Template(),
         head + QStringLiteral("«Flat A»: расчет не выполнен\n«Flat B»: расчет не выполнен")},
    };
    for (const auto &c : cases) {
        const THCDocumentParts doc = BuildRunDocument(run, c.templ, c.outcomes);
        EXPECT_EQ(doc.failure, c.failure) << c.name;
        EXPECT_TRUE(doc.parts.isEmpty()) << c.name;
    }
    // a template that cannot be filled names each premise with the template's reason
    const THCDocumentParts bad = BuildRunDocument(run, "not rtf", {Answered(1, 1), Answered(2, 2)});
    EXPECT_TRUE(bad.parts.isEmpty());
    EXPECT_TRUE(bad.failure.startsWith(head + QStringLiteral("«Flat A»: "))) << bad.failure.toStdString();
    EXPECT_TRUE(bad.failure.contains(QStringLiteral("\n«Flat B»: "))) << bad.failure.toStdString();
}

TEST(HCRun, FastAnswerBecomesItsDocumentOrSaysWhy)
{
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(kToday);
    in.fastSum = QStringLiteral("100");
    const THCRun run = PlanRun(in, 0, kToday);
    // A fast Run has no premise, so the document is filled under the name "Быстрый расчет".
    const THCDocumentParts doc = BuildRunDocument(run, Template(), {Answered(100, 10)});
    EXPECT_TRUE(doc.failure.isEmpty());
    ASSERT_EQ(doc.parts.size(), 1);
    // Here the expected text is escaped because its Cyrillic appears escaped in the RTF part. The
    // Latin "Flat A 110,00" above needed no escaping.
    EXPECT_TRUE(doc.parts[0].contains(richtext::TRtfReport::escapeText(QStringLiteral("Быстрый расчет 110,00"))));

    const THCDocumentParts bad = BuildRunDocument(run, "not rtf", {Answered(100, 10)});
    EXPECT_TRUE(bad.parts.isEmpty());
    EXPECT_TRUE(
        bad.failure.startsWith(QStringLiteral("Не удалось построить документ по шаблону \"tplHCFastPenalties.rtf\"\n")))
        << bad.failure.toStdString();
    // A fast outcome with a failure text gives the same wording as RunFailedText.
    EXPECT_EQ(BuildRunDocument(run, Template(), {{{}, QStringLiteral("нет связи")}}).failure,
              QStringLiteral("Не удалось выполнить расчет\nнет связи"));
    EXPECT_EQ(RunFailedText(QStringLiteral("нет связи")), QStringLiteral("Не удалось выполнить расчет\nнет связи"));
}

TEST(HCRun, RunIsOnForFastAlwaysAndForPremisesWithServiceEndDateAndRows)
{
    const QDate stop(2024, 5, 31);
    const struct
    {
        THCMode mode;
        bool online;
        QDate stop;
        qsizetype rows;
        bool enabled;
    } cases[] = {{THCMode::Fast, false, QDate(), 0, true},
                 {THCMode::Premises, true, stop, 1, true},
                 {THCMode::Premises, false, stop, 1, false},
                 {THCMode::Premises, true, QDate(), 1, false},
                 {THCMode::Premises, true, stop, 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(RunEnabled(c.mode, c.online, c.stop, c.rows), c.enabled)
            << int(c.mode) << c.online << c.stop.isValid() << c.rows;
}

TEST(HCRun, PremiseLimitDeleteQuestionAndImportFolder)
{
    // The argument is the number of premises that already exist.
    EXPECT_TRUE(NewPremiseProblem(0).isEmpty());
    EXPECT_TRUE(NewPremiseProblem(kMaxPremises - 1).isEmpty());
    // At the limit the refusal is built for kMaxPremises + 1, the count the new premise would
    // make.
    EXPECT_EQ(NewPremiseProblem(kMaxPremises), TooManyPremisesText(kMaxPremises + 1));
    EXPECT_EQ(DeleteRowsQuestion(1), QStringLiteral("Удалить запись?"));
    EXPECT_EQ(DeleteRowsQuestion(2), QStringLiteral("Удалить записи (2 шт.)?"));
    EXPECT_EQ(ImportFolderOf(QStringLiteral("/home/u/debts/a.xls")), QStringLiteral("/home/u/debts/"));
    // A file in the root gives "//", not "/".
    EXPECT_EQ(ImportFolderOf(QStringLiteral("/a.xls")), QStringLiteral("//"));
}

} // namespace

namespace {

TEST(HCRun, TemplatesAreReadFromTheTemplatesFolderOrSayWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // AppDataPath is global, so it is saved here and set back at the end for the tests that
    // follow.
    const QString previous = AppDataPath;
    AppDataPath = dir.path() + QLatin1Char('/');
    // A directory named like a template gives a read failure instead of "not found". This lets the
    // second reason be checked apart from the first.
    ASSERT_TRUE(QDir().mkpath(TemplatesFolder() + QStringLiteral("dir.rtf")));
    QFile file(TemplatesFolder() + QStringLiteral("tplHCPenalties.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Template());
    file.close();

    QString why;
    // The template must be returned byte for byte as written.
    EXPECT_EQ(ReadRunTemplate(QStringLiteral("tplHCPenalties.rtf"), &why), Template());
    EXPECT_TRUE(why.isEmpty());
    EXPECT_TRUE(ReadRunTemplate(QStringLiteral("missing.rtf"), &why).isEmpty());
    EXPECT_EQ(why, QStringLiteral("Шаблон \"missing.rtf\" не найден."));
    // why is cleared so that the next check sees only the reason from the next read.
    why.clear();
    EXPECT_TRUE(ReadRunTemplate(QStringLiteral("dir.rtf"), &why).isEmpty());
    EXPECT_TRUE(why.startsWith(QStringLiteral("Шаблон \"dir.rtf\" не прочитан: "))) << why.toStdString();
    AppDataPath = previous;
}

} // namespace

namespace {

// The paragraphs of a document part as a reader sees them (no-break spaces kept).
QStringList Paragraphs(const QByteArray &rtf)
{
    QTextDocument doc;
    // The part goes through the same RTF reader used elsewhere. Each QTextBlock becomes one
    // paragraph, with its no-break spaces kept.
    richtext::readRtf(rtf, &doc);
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

QByteArray ShippedTemplate(const char *name)
{
    // The file name is appended straight to TV_TEMPLATES_DIR, so the macro must end in a
    // separator.
    QFile file(QStringLiteral(TV_TEMPLATES_DIR) + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// The shipped documents: a line whose value is empty is left out, not left blank; an
// address keeps «д. 64» and «кв. 2» whole on their line.
TEST(HCRun, TheShippedDocumentsLeaveOutALineWithoutItsValue)
{
    // This is the no-break space (U+00A0) that the shipped documents put inside «Кв. 2», «ул.
    // Мира», «д. 64» and «ст. 395».
    const QString n(QChar(0x00A0));
    const QString head[] = {QStringLiteral("Приложение к исковому заявлению"), QStringLiteral("РАСЧЕТ"),
                            QStringLiteral("пеней за несвоевременную и (или) неполную оплату жилого помещения и "
                                           "коммунальных услуг")};
    THCPenaltiesInputs in = PremiseInputs();
    // Premise 1 gets a name and address that contain blanks to be bound. Premise 2 loses its
    // address so that its address line has no value.
    in.premises[0].name = QStringLiteral("Кв. 2");
    in.premises[0].address = QStringLiteral("ул. Мира, д. 64, кв. 2");
    in.premises[1].address = QString();
    THCPenaltiesInputs fast = PremiseInputs();
    fast.mode = THCMode::Fast;
    fast.fastSum = QStringLiteral("100");
    const struct
    {
        const char *name;
        THCPenaltiesInputs inputs;
        int tab;
        const char *templ;
        QStringList lines; // after the head
    } cases[] = {
        {"a premise with its address",
         in,
         1,
         "tplHCPenalties.rtf",
         {"Помещение: Кв." + n + "2", "Адрес помещения: ул." + n + "Мира, д." + n + "64, кв." + n + "2",
          QStringLiteral("Сумма задолженности, принятая в расчет, руб.")}},
        {"a premise without an address",
         in,
         2,
         "tplHCPenalties.rtf",
         {QStringLiteral("Помещение: Flat B"), QStringLiteral("Сумма задолженности, принятая в расчет, руб.")}},
        {"the fast mode has no premise address",
         fast,
         0,
         "tplHCFastPenalties.rtf",
         {QStringLiteral("Помещение: Быстрый расчет"), QStringLiteral("Параметры расчета:"),
          " - тип расчета: ст." + n + "395 ГК РФ"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const THCRun run = PlanRun(c.inputs, c.tab, kToday);
        const THCDocumentParts doc = BuildRunDocument(run, ShippedTemplate(c.templ), {Answered(100, 10)});
        ASSERT_EQ(doc.parts.size(), 1) << doc.failure.toStdString();
        const QStringList lines = Paragraphs(doc.parts[0]);
        // The size is checked first so that the mid() calls below compare full slices.
        ASSERT_GE(lines.size(), 3 + c.lines.size());
        // All three cases, fast included, begin with the same three head paragraphs.
        EXPECT_EQ(lines.mid(0, 3), QStringList(std::begin(head), std::end(head)));
        EXPECT_EQ(lines.mid(3, c.lines.size()), c.lines);
    }
}

// The document names every premise it computes: a premise without a name, or of a name
// another premise has, is refused at Run; a Run of another premise alone is not.
TEST(HCRun, APremiseTheDocumentCannotNameIsRefused)
{
    // Builds one premise per name, each owing 100 from 1, 2, 3… January in turn. The names alone
    // decide the outcome.
    auto named = [](std::initializer_list<const char *> names) {
        THCPenaltiesInputs in = PremiseInputs();
        in.premises.clear();
        int day = 1;
        for (const char *name : names)
            in.premises << Premise(QString::fromUtf8(name), {Accrual(QDate(2024, 1, day++), Money::fromRoubles(100))});
        return in;
    };
    // The nameless premise is named by its place in the tab order, here the second.
    const QString empty2 = QStringLiteral("У помещения № 2 (по порядку вкладок) не указано наименование. Укажите его "
                                          "в поле «Наименование помещения»: документ называет помещение по нему.");
    // The refusal quotes the name that repeats.
    const QString twice = QStringLiteral("Блок расчета \"Кв. 1\" уже существует.");
    const struct
    {
        const char *name;
        THCPenaltiesInputs inputs;
        int tab;
        QString problem; // empty: sent
    } cases[] = {
        {"an empty name", named({"Кв. 1", ""}), 0, empty2},
        {"a name of blanks", named({"Кв. 1", "  "}), 0, empty2},
        {"the premise without a name alone", named({"Кв. 1", ""}), 2, empty2},
        {"another premise than the one without a name", named({"Кв. 1", ""}), 1, {}},
        {"a name twice", named({"Кв. 1", "Кв. 2", "Кв. 1"}), 0, twice},
        {"the second of one name alone", named({"Кв. 1", "Кв. 2", "Кв. 1"}), 3, twice},
        {"a premise beside two of one name", named({"Кв. 1", "Кв. 2", "Кв. 1"}), 2, {}},
        {"names that differ by a blank", named({"Кв. 1", "Кв. 1 "}), 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const THCRun run = PlanRun(c.inputs, c.tab, kToday);
        EXPECT_EQ(run.problem, c.problem);
        // Requests are sent exactly when there is no problem.
        EXPECT_EQ(run.requests.isEmpty(), !c.problem.isEmpty());
    }
    // the fast mode has no premises to name
    THCPenaltiesInputs fast = named({"", ""});
    fast.mode = THCMode::Fast;
    fast.fastSum = QStringLiteral("100");
    EXPECT_TRUE(PlanRun(fast, 0, kToday).problem.isEmpty());
}
