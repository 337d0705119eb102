// The court-expense distribution frame with its widgets (offscreen): the
// contract, the grids with their buttons, look-ups and navigator, the share of
// the claim and the result text of every case result.

#include "frames/rashod/APPFrameCalc_Rashod.h"

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/FrameRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tv;
using namespace tv::rashod;

// Lets gtest print QString values in quotes in failure messages. It is placed in Qt's namespace so
// lookup by argument type finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using T = TRashodTables;

// The refusal for a zero share under partial satisfaction; "0" and "0,000" must both produce
// exactly this text.
const QString kNothingSatisfiedMessage =
    QStringLiteral("При частичном удовлетворении иска доля иска должна быть больше 0, например 0,5; если в иске "
                   "отказано, выберите «В иске отказано».");

// Each test builds a shown frame while message boxes go to a recording sink, so questions and
// warnings get FAnswer back instead of blocking.
class RashodFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Configuration is set up before any frame is built, in every test.
        tv::InitAppConfig();
        // The previous sink is kept so TearDown can restore it. The lambda captures this, so it
        // must not stay installed past the test.
        FOldSink = tv::SetMessageSink(
            [this](QMessageBox::Icon icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
                // Each box is recorded as its icon and text; title and buttons are dropped.
                FMessages.push_back({icon, text});
                // Whatever is asked, the answer is the current FAnswer, which tests switch between
                // Yes and No before clicking.
                return int(FAnswer);
            });
    }

    // Puts back the sink saved in SetUp.
    void TearDown() override { tv::SetMessageSink(FOldSink); }

    // A new frame, shown and made the active window, so that an opened cell editor takes focus and
    // QApplication::focusWidget finds it.
    std::unique_ptr<TframeCalc_Rashod> NewFrame()
    {
        auto f = std::make_unique<TframeCalc_Rashod>();
        // Every call of the notifier lands in FReports; several tests require it to stay empty
        // after edits.
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { FReports.push_back({op, on}); });
        f->resize(1200, 700);
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }

    // Brings the grid's tab to the front.
    static void ShowGrid(TGrid *grid)
    {
        // The grid's parent is taken as its tab page. The walk climbs to the first QTabWidget
        // ancestor and selects that page, so the cell's editor opens on the page being shown.
        QWidget *page = grid->parentWidget();
        for (QWidget *w = page->parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                tabs->setCurrentWidget(page);
                break;
            }
    }

    // Types into a cell's editor (non-Latin text is inserted as a whole) and
    // posts it with Enter.
    static void TypeCell(TGrid *grid, int row, int column, const QString &text, bool post = true)
    {
        ShowGrid(grid);
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // The editor is found through focus. A cell whose editor is not a QLineEdit fails the test
        // here.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Only pure ASCII is typed key by key, so the editor's input rules apply to each keystroke
        // and a refused character such as a letter in an amount is dropped.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin)
            QTest::keyClicks(editor, text);
        else
            editor->insert(text);
        // With post false the editor stays open, which the Run test uses to check that Run posts
        // it.
        if (post) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the view posts Enter through its event queue
        }
    }

    // Picks an entry of a look-up column as the drop-down would.
    static void Choose(TGrid *grid, int row, int column, const QString &text)
    {
        ShowGrid(grid);
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // Look-up columns edit through a combo box, and findText must match an item exactly.
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // Setting the index alone commits nothing. Emitting activated acts as a user's pick, and
        // the pick must close the editor.
        emit combo->activated(i);
        EXPECT_FALSE(grid->IsEditing());
    }

    // Lists a look-up column's items by opening its editor, then posts the edit to close it. A
    // cell without a combo gives an empty list.
    static QStringList Items(TGrid *grid, int row, int column)
    {
        ShowGrid(grid);
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QStringList out;
        if (combo)
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        grid->PostEdit();
        return out;
    }

    // Reads the displayed text, so amounts come back formatted with no-break spaces and the rouble
    // suffix.
    static QString Cell(TGrid *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    // The expense names held by the frame's tables, in row order: the texts the assessments'
    // expense column offers.
    static QStringList ExpenseNames(TframeCalc_Rashod &f)
    {
        QStringList out;
        for (const TExpenseRow &e : f.Tables().ExpenseRows())
            out << e.ExpenseName;
        return out;
    }

    // The text as shown, no-break spaces kept (plain text turns them into spaces).
    static QStringList Doc(TframeCalc_Rashod &f)
    {
        // The raw text keeps paragraph separators, which split the document into its shown lines.
        // An empty paragraph becomes an empty string.
        return f.rv->document()->toRawText().split(QChar(QChar::ParagraphSeparator));
    }

    // A plaintiff, two defendants and three expenses with their assessments:
    // plaintiff 10 000 accepted and 5 000 reduced to 4 000, first defendant
    // 3 000 accepted. T = 17 000.
    void BuildCase(TframeCalc_Rashod &f)
    {
        // Names are typed first, then roles chosen; the second and third participants are both
        // defendants.
        for (int i = 0; i < 3; ++i)
            f.btnAddParticipant->click();
        TypeCell(f.gridParticipants, 0, T::pcName, QStringLiteral("Истец Иванов"));
        TypeCell(f.gridParticipants, 1, T::pcName, QStringLiteral("ООО \"Строй\""));
        TypeCell(f.gridParticipants, 2, T::pcName, QStringLiteral("Петров"));
        Choose(f.gridParticipants, 0, T::pcRole, QStringLiteral("Истец"));
        Choose(f.gridParticipants, 1, T::pcRole, QStringLiteral("Ответчик"));
        Choose(f.gridParticipants, 2, T::pcRole, QStringLiteral("Ответчик"));

        for (int i = 0; i < 3; ++i)
            f.btnAddExpense->click();
        // New expenses take the first participant as bearer, so only the third is moved, to the
        // second participant.
        TypeCell(f.gridExpenses, 0, T::ecAmount, QStringLiteral("10000"));
        TypeCell(f.gridExpenses, 1, T::ecAmount, QStringLiteral("5000"));
        TypeCell(f.gridExpenses, 2, T::ecAmount, QStringLiteral("3000"));
        Choose(f.gridExpenses, 2, T::ecIncurredBy, QStringLiteral("ООО \"Строй\""));

        const struct
        {
            int expense;
            const char *status;
            const char *amount;
        } assessments[] = {{0, "Принят", "10000"}, {1, "Уменьшен", "4000"}, {2, "Принят", "3000"}};
        // Each assessment row is added as the last row, then given its expense by the name at the
        // same index, then its status, then its accepted amount.
        for (const auto &a : assessments) {
            f.btnAddAssessment->click();
            const int row = f.gridAssessments->model()->rowCount() - 1;
            Choose(f.gridAssessments, row, T::acExpenseId, ExpenseNames(f).at(a.expense));
            Choose(f.gridAssessments, row, T::acStatus, QString::fromUtf8(a.status));
            TypeCell(f.gridAssessments, row, T::acAcceptedAmount, QString::fromLatin1(a.amount));
        }
    }

    // The answer the sink returns to every question; Yes unless a test sets No.
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;
    // Icon and text of every box shown, in order.
    std::vector<std::pair<QMessageBox::Icon, QString>> FMessages;
    // Every enabled-state report the frame sent through the notifier.
    std::vector<std::pair<TCalcProcType, bool>> FReports;
    // The sink that was installed before SetUp, restored by TearDown.
    tv::TMessageSink FOldSink;
};

} // namespace

TEST_F(RashodFrameTest, StartsWithFourTabsAndOnlyTheRunCommand)
{
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("Расчет распределения расходов"));
    EXPECT_EQ(f->GUID(), QStringLiteral("{48F782DC-9FB2-4395-BBCB-1DE91A49475C}"));
    EXPECT_TRUE(f->FilePath().isEmpty());
    TCalcActions *a = f->GetCalcActions();
    // Of all action types only cptRun exists; cptRun and every type from cptSave on report as
    // enabled.
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_EQ(a->Exists(op), op == cptRun) << int(op);
        EXPECT_EQ(f->GetCalcActionEnabled(op), op == cptRun || op >= cptSave) << int(op);
    }

    ASSERT_EQ(f->PageControl->count(), 4);
    const QStringList tabs = {QStringLiteral("Участники"), QStringLiteral("Расходы"), QStringLiteral("Оценки"),
                              QStringLiteral("Решение")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->PageControl->tabText(i), tabs[i]);
    QStringList results;
    for (int i = 0; i < f->cbCaseResult->count(); ++i)
        results << f->cbCaseResult->itemText(i);
    EXPECT_EQ(results, CaseResultNames());
    EXPECT_EQ(results.size(), 6);
    EXPECT_EQ(f->cbCaseResult->currentIndex(), 0);
    EXPECT_EQ(f->edSatisfiedProp->text(), QStringLiteral("1,0"));
    // the share counts only for a partial satisfaction, and is open only then
    EXPECT_FALSE(f->edSatisfiedProp->isEnabled());
    // The combo's indices equal the case result values from crFullSatisfaction to
    // crDiscontinuation, so a result can be picked by its value.
    for (int result = crFullSatisfaction; result <= crDiscontinuation; ++result) {
        f->cbCaseResult->setCurrentIndex(result);
        EXPECT_EQ(f->edSatisfiedProp->isEnabled(), result == crPartialSatisfaction) << result;
    }
    f->cbCaseResult->setCurrentIndex(crFullSatisfaction);
    // Identifier columns are hidden, and so is the expense name in the expenses grid, while the
    // assessments grid shows which expense each row rates.
    EXPECT_TRUE(f->gridParticipants->isColumnHidden(T::pcID));
    EXPECT_TRUE(f->gridExpenses->isColumnHidden(T::ecID));
    EXPECT_TRUE(f->gridExpenses->isColumnHidden(T::ecExpenseName));
    EXPECT_FALSE(f->gridAssessments->isColumnHidden(T::acExpenseId));
    EXPECT_TRUE(f->rv->toPlainText().isEmpty());

    // Run on empty tables: the headings only
    a->Run();
    // The document for empty tables: the title, the outcome with share 1, an empty totals section,
    // and a payments section saying there are none.
    EXPECT_EQ(Doc(*f), (QStringList{QStringLiteral("Результаты расчета расходов"), QString(),
                                    QStringLiteral("Результат дела: Иск удовлетворен полностью, доля иска 1."),
                                    QString(), QStringLiteral("Итоговые суммы по участникам:"), QString(),
                                    QStringLiteral("Персонифицированные платежи:"), QStringLiteral("Платежей нет.")}));
    EXPECT_TRUE(FMessages.empty());

    // Registry number 6 names this frame class and creates it.
    const TFrameClassInfo *info = FrameClassOf(6);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, QStringLiteral("TframeCalc_Rashod"));
    // Created without a parent, the widget is owned here.
    std::unique_ptr<QWidget> made(info->create(nullptr));
    EXPECT_NE(qobject_cast<TframeCalc_Rashod *>(made.get()), nullptr);
}

TEST_F(RashodFrameTest, ButtonsAddAndDeleteRowsWithNumbersAndNames)
{
    auto f = NewFrame();
    // an empty grid asks nothing
    for (QPushButton *b : {f->btnDeleteParticipant, f->btnDeleteExpense, f->btnDeleteAssessment})
        b->click();
    EXPECT_TRUE(FMessages.empty());

    // Each added participant becomes current, with a default name numbered by row count and the
    // "Другое" role.
    for (int i = 0; i < 3; ++i)
        f->btnAddParticipant->click();
    EXPECT_EQ(f->gridParticipants->currentIndex().row(), 2);
    EXPECT_EQ(Cell(f->gridParticipants, 0, T::pcName), QStringLiteral("Участник №1"));
    EXPECT_EQ(Cell(f->gridParticipants, 2, T::pcName), QStringLiteral("Участник №3"));
    EXPECT_EQ(Cell(f->gridParticipants, 2, T::pcRole), QStringLiteral("Другое"));
    EXPECT_EQ(Items(f->gridParticipants, 0, T::pcRole),
              (QStringList{QStringLiteral("Истец"), QStringLiteral("Ответчик"), QStringLiteral("Другое")}));

    for (int i = 0; i < 3; ++i)
        f->btnAddExpense->click();
    EXPECT_EQ(f->gridExpenses->currentIndex().row(), 2);
    // An amount typed without separators shows grouped with a no-break space, with two decimals
    // and the rouble suffix.
    TypeCell(f->gridExpenses, 1, T::ecAmount, QStringLiteral("1500"));
    EXPECT_EQ(Cell(f->gridExpenses, 1, T::ecAmount), QStringLiteral("1\u00A0500,00\u00A0руб."));
    // An expense name is its bearer, its amount and its number among that bearer's expenses; all
    // three expenses start with the first participant as bearer.
    EXPECT_EQ(ExpenseNames(*f), (QStringList{QStringLiteral("Участник №1 - 0,00\u00A0руб. (№1)"),
                                             QStringLiteral("Участник №1 - 1\u00A0500,00\u00A0руб. (№2)"),
                                             QStringLiteral("Участник №1 - 0,00\u00A0руб. (№3)")}));
    // letters cannot be typed into an amount (nothing is posted), nor a third decimal
    TypeCell(f->gridExpenses, 1, T::ecAmount, QStringLiteral("abc"));
    EXPECT_EQ(Cell(f->gridExpenses, 1, T::ecAmount), QStringLiteral("1\u00A0500,00\u00A0руб."));
    // The point is taken as the decimal sign. The third decimal digit is refused as it is typed,
    // so "12.34" is posted.
    TypeCell(f->gridExpenses, 2, T::ecAmount, QStringLiteral("12.345"));
    EXPECT_EQ(Cell(f->gridExpenses, 2, T::ecAmount), QStringLiteral("12,34\u00A0руб."));
    TypeCell(f->gridExpenses, 2, T::ecAmount, QStringLiteral("0"));

    // the bearer's drop-down lists the participants; renaming renames the expenses
    TypeCell(f->gridParticipants, 1, T::pcName, QStringLiteral("Сидоров"));
    EXPECT_EQ(Items(f->gridExpenses, 0, T::ecIncurredBy),
              (QStringList{QStringLiteral("Участник №1"), QStringLiteral("Сидоров"), QStringLiteral("Участник №3")}));
    Choose(f->gridExpenses, 0, T::ecIncurredBy, QStringLiteral("Сидоров"));
    EXPECT_EQ(Cell(f->gridExpenses, 0, T::ecIncurredBy), QStringLiteral("Сидоров"));
    EXPECT_EQ(ExpenseNames(*f), (QStringList{QStringLiteral("Сидоров - 0,00\u00A0руб. (№1)"),
                                             QStringLiteral("Участник №1 - 1\u00A0500,00\u00A0руб. (№1)"),
                                             QStringLiteral("Участник №1 - 0,00\u00A0руб. (№2)")}));

    // assessments of the first participant's expenses
    for (int i = 0; i < 2; ++i) {
        f->btnAddAssessment->click();
        Choose(f->gridAssessments, i, T::acExpenseId, ExpenseNames(*f).at(i + 1));
    }
    EXPECT_EQ(Cell(f->gridAssessments, 0, T::acExpenseId),
              QStringLiteral("Участник №1 - 1\u00A0500,00\u00A0руб. (№1)"));
    EXPECT_EQ(Cell(f->gridAssessments, 0, T::acStatus), QStringLiteral("Не рассмотрен"));

    // deleting an expense asks first, renumbers its bearer and takes its assessment
    f->gridExpenses->setCurrentIndex(f->gridExpenses->model()->index(1, T::ecAmount));
    FAnswer = QMessageBox::No;
    f->btnDeleteExpense->click();
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], std::make_pair(QMessageBox::Question, QStringLiteral("Удалить выбранный расход?")));
    EXPECT_EQ(f->Tables().ExpenseRows().size(), 3);
    FAnswer = QMessageBox::Yes;
    f->btnDeleteExpense->click();
    EXPECT_EQ(ExpenseNames(*f), (QStringList{QStringLiteral("Сидоров - 0,00\u00A0руб. (№1)"),
                                             QStringLiteral("Участник №1 - 0,00\u00A0руб. (№1)")}));
    ASSERT_EQ(f->Tables().AssessmentRows().size(), 1);
    EXPECT_EQ(Cell(f->gridAssessments, 0, T::acExpenseId), QStringLiteral("Участник №1 - 0,00\u00A0руб. (№1)"));

    // deleting a participant asks first, saying that its expenses and their assessments go with it
    f->gridParticipants->setCurrentIndex(f->gridParticipants->model()->index(0, T::pcName));
    FMessages.clear();
    FAnswer = QMessageBox::No;
    f->btnDeleteParticipant->click();
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0],
              std::make_pair(QMessageBox::Question, QStringLiteral("Удалить выбранного участника? Вместе с ним будут "
                                                                   "удалены его расходы и их оценки.")));
    EXPECT_EQ(f->Tables().ParticipantRows().size(), 3);
    FAnswer = QMessageBox::Yes;
    f->btnDeleteParticipant->click();
    ASSERT_EQ(f->Tables().ParticipantRows().size(), 2);
    EXPECT_EQ(Cell(f->gridParticipants, 0, T::pcName), QStringLiteral("Сидоров"));
    EXPECT_EQ(ExpenseNames(*f), QStringList{QStringLiteral("Сидоров - 0,00\u00A0руб. (№1)")});
    EXPECT_TRUE(f->Tables().AssessmentRows().isEmpty());
    EXPECT_EQ(f->gridParticipants->currentIndex().row(), 0);

    // the next participant's number is the row count after adding
    f->btnAddParticipant->click();
    EXPECT_EQ(Cell(f->gridParticipants, 2, T::pcName), QStringLiteral("Участник №3"));

    // deleting an assessment asks first
    f->btnAddAssessment->click();
    FMessages.clear();
    f->btnDeleteAssessment->click();
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].second, QStringLiteral("Удалить выбранную оценку?"));
    EXPECT_TRUE(f->Tables().AssessmentRows().isEmpty());

    // the navigator's insert gives the row an identifier as well
    QToolButton *insert = nullptr;
    // The navigator's insert button is found by its tooltip. After inserting at the current row 1,
    // the row at index 1 is current and has a 38-character identifier.
    for (QToolButton *b : f->tsParticipants->findChildren<QToolButton *>())
        if (b->toolTip() == QStringLiteral("Вставить запись"))
            insert = b;
    ASSERT_NE(insert, nullptr);
    f->gridParticipants->setCurrentIndex(f->gridParticipants->model()->index(1, T::pcName));
    insert->click();
    ASSERT_EQ(f->Tables().ParticipantRows().size(), 4);
    EXPECT_EQ(f->Tables().ParticipantRows()[1].ID.size(), 38);
    EXPECT_EQ(f->gridParticipants->currentIndex().row(), 1);

    // the calculation is never reported as modified
    EXPECT_TRUE(FReports.empty());
}

// An amount a cell refuses keeps the cell as it was and is said at once, with the column
// and the row, in a box that does not wait.
TEST_F(RashodFrameTest, ARefusedAmountIsSaidNamingTheColumnAndTheRow)
{
    // "1 0 0 0" puts spaces where no group of three digits ends, so it is refused. The cell keeps
    // 1 500,00, and exactly one warning names the column and row 1, counting from 1.
    auto f = NewFrame();
    f->btnAddParticipant->click();
    f->btnAddExpense->click();
    TypeCell(f->gridExpenses, 0, T::ecAmount, QStringLiteral("1500"));
    // Drops the messages of the setup so only the refusal is counted.
    FMessages.clear();
    TypeCell(f->gridExpenses, 0, T::ecAmount, QStringLiteral("1 0 0 0"));
    EXPECT_EQ(Cell(f->gridExpenses, 0, T::ecAmount), QStringLiteral("1\u00A0500,00\u00A0руб."));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0],
              std::make_pair(QMessageBox::Warning,
                             QStringLiteral("«Расходы: Сумма», строка 1: «1 0 0 0» — пробел ставится только "
                                            "между группами из трех цифр, например 1 000 000.")));
}

// Full satisfaction: the 14000 is split over two defendants, 7000 each, so the plaintiff nets
// 14000 − 15000 = −1000 and the first defendant −7000 − 3000 = −10000. Under 0,5 the plaintiff
// gets 7000 and pays half of 3000 = 1500. The set-off leaves the first defendant paying 3500 −
// 1500 = 2000 and the plaintiff receiving 5500. Rejection and withdrawal make the single plaintiff
// pay the 3000.
TEST_F(RashodFrameTest, ResultTextForEveryCaseResult)
{
    auto f = NewFrame();
    BuildCase(*f);
    // The share is set while its field is disabled. Only partial satisfaction uses it; the other
    // results print their own share text.
    f->edSatisfiedProp->setText(QStringLiteral("0,5"));

    // the plaintiff's 14 000 accepted, the first defendant's 3 000
    const QString p = QStringLiteral("Участник: Истец Иванов, Получить: %1, Заплатить: %2, Итог: %3");
    const QString d1 = QStringLiteral("Участник: ООО \"Строй\", Получить: %1, Заплатить: %2, Итог: %3");
    const QString d2 = QStringLiteral("Участник: Петров, Получить: %1, Заплатить: %2, Итог: %3");
    const QString payments = QStringLiteral("Персонифицированные платежи:");
    const QStringList settled = {p.arg("0,00", "0,00", "-15\u00A0000,00"),
                                 d1.arg("0,00", "0,00", "-3\u00A0000,00"),
                                 d2.arg("0,00", "0,00", "0,00"),
                                 QString(),
                                 payments,
                                 QStringLiteral("Платежей нет.")};
    const QStringList plaintiffPays = {p.arg("0,00", "3\u00A0000,00", "-18\u00A0000,00"),
                                       d1.arg("3\u00A0000,00", "0,00", "0,00"),
                                       d2.arg("0,00", "0,00", "0,00"),
                                       QString(),
                                       payments,
                                       QStringLiteral("Истец Иванов → ООО \"Строй\": 3\u00A0000,00")};
    struct Case
    {
        int result;
        QStringList lines;
    };
    const Case cases[] = {
        // the defendants pay the plaintiff's accepted expenses in halves
        {crFullSatisfaction,
         {p.arg("14\u00A0000,00", "0,00", "-1\u00A0000,00"), d1.arg("0,00", "7\u00A0000,00", "-10\u00A0000,00"),
          d2.arg("0,00", "7\u00A0000,00", "-7\u00A0000,00"), QString(), payments,
          QStringLiteral("ООО \"Строй\" → Истец Иванов: 7\u00A0000,00"),
          QStringLiteral("Петров → Истец Иванов: 7\u00A0000,00")}},
        // half of 14 000 from the defendants, half of 3 000 to the first one
        {crPartialSatisfaction,
         {p.arg("7\u00A0000,00", "1\u00A0500,00", "-9\u00A0500,00"),
          d1.arg("1\u00A0500,00", "3\u00A0500,00", "-5\u00A0000,00"), d2.arg("0,00", "3\u00A0500,00", "-3\u00A0500,00"),
          QString(), payments, QStringLiteral("ООО \"Строй\" → Истец Иванов: 3\u00A0500,00"),
          QStringLiteral("Петров → Истец Иванов: 3\u00A0500,00"),
          QStringLiteral("Истец Иванов → ООО \"Строй\": 1\u00A0500,00"), QString(),
          QStringLiteral("После зачета встречных платежей:"), QStringLiteral("Истец Иванов: получить 5\u00A0500,00"),
          QStringLiteral("ООО \"Строй\": заплатить 2\u00A0000,00"), QStringLiteral("Петров: заплатить 3\u00A0500,00"),
          QString(), QStringLiteral("Платежи после зачета:"),
          QStringLiteral("ООО \"Строй\" → Истец Иванов: 2\u00A0000,00"),
          QStringLiteral("Петров → Истец Иванов: 3\u00A0500,00")}},
        {crRejection, plaintiffPays},
        {crSettlement,
         settled +
             QStringList{QString(), QStringLiteral("При мировом соглашении, если стороны не предусмотрели в нем "
                                                   "иной порядок, судебные расходы не распределяются и "
                                                   "остаются на тех, кто их понес (ч.\u00A02 ст.\u00A0101 ГПК РФ).")}},
        {crWithdrawal,
         plaintiffPays +
             QStringList{QString(), QStringLiteral("Если истец отказался от иска потому, что ответчик "
                                                   "добровольно удовлетворил требование после предъявления "
                                                   "иска, расходы истца возмещает ответчик (ч.\u00A01 ст.\u00A0101 "
                                                   "ГПК РФ), а не истец расходы ответчика.")}},
        {crDiscontinuation, settled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        f->cbCaseResult->setCurrentIndex(c.result);
        f->GetCalcActions()->Run();
        // The share text is "1" for full satisfaction, the typed share for partial, "0" for
        // rejection or withdrawal, and "не применяется" for the rest.
        const QString outcome =
            QStringLiteral("Результат дела: %1, %2.")
                .arg(CaseResultNames().at(c.result), c.result == crFullSatisfaction      ? "доля иска 1"
                                                     : c.result == crPartialSatisfaction ? "доля иска 0,5"
                                                     : c.result == crRejection || c.result == crWithdrawal
                                                         ? "доля иска 0"
                                                         : "доля иска не применяется");
        EXPECT_EQ(Doc(*f), QStringList({QStringLiteral("Результаты расчета расходов"), QString(), outcome, QString(),
                                        QStringLiteral("Итоговые суммы по участникам:")}) +
                               c.lines);
    }
    // No result text raised a box or a report.
    EXPECT_TRUE(FMessages.empty());
    EXPECT_TRUE(FReports.empty());
}

TEST_F(RashodFrameTest, ProportionAcceptsCommaAndPointAndRefusesTheRest)
{
    auto f = NewFrame();
    BuildCase(*f);
    f->cbCaseResult->setCurrentIndex(crPartialSatisfaction);
    const QString defendant = QStringLiteral("Участник: Петров, Получить: 0,00, Заплатить: %1, Итог: %2");
    struct Case
    {
        const char *text;
        const char *pay; // null: refused
        QString message = {};
    };
    // Accepted: comma or point, a bare "1", and trailing zeros beyond 15 places. Refused: letters,
    // a percent sign, a space not between digit groups, a value above 1, a negative value, an
    // empty field, 16 significant decimals, and zero.
    const Case cases[] = {
        // the second defendant pays half of the plaintiff's 14 000 × share
        {"1.0", "7\u00A0000,00"},
        {"0,5", "3\u00A0500,00"},
        {"0.5", "3\u00A0500,00"},
        {"0,25", "1\u00A0750,00"},
        {"1", "7\u00A0000,00"},
        {"abc", nullptr,
         QStringLiteral("«Доля иска»: «abc» — это не число: пишутся цифры и одна десятичная запятая, например 0,5.")},
        {"1,5", nullptr, QStringLiteral("«Доля иска»: «1,5» — нужно число от 0 до 1, например 0,5.")},
        {"-0,5", nullptr, QStringLiteral("«Доля иска»: «-0,5» — значение не может быть отрицательным.")},
        {"", nullptr, QStringLiteral("«Доля иска»: значение не указано.")},
        {"0,5%", nullptr,
         QStringLiteral("«Доля иска»: «0,5%» — это не число: пишутся цифры и одна десятичная запятая, например 0,5.")},
        {"0, 5", nullptr,
         QStringLiteral(
             "«Доля иска»: «0, 5» — пробел ставится только между группами из трех цифр, например 1 000 000.")},
        // a share is a share however many places it has, up to what is read: said so
        {"0,5000000000000001", nullptr,
         QStringLiteral("«Доля иска»: «0,5000000000000001» — не больше 15 знаков после запятой.")},
        {"0,500000000000000000", "3\u00A0500,00"},
        // nothing satisfied is no partial satisfaction
        {"0", nullptr, kNothingSatisfiedMessage},
        {"0,000", nullptr, kNothingSatisfiedMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each round starts on the first tab with a marker text, so a refusal can be seen keeping
        // the old result and switching to the decision tab.
        f->PageControl->setCurrentIndex(0);
        f->rv->setPlainText(QStringLiteral("прежний результат"));
        FMessages.clear();
        f->edSatisfiedProp->setText(QString::fromUtf8(c.text));
        f->GetCalcActions()->Run();
        if (c.pay) {
            EXPECT_TRUE(FMessages.empty());
            ASSERT_GE(Doc(*f).size(), 8);
            const QString pay = QString::fromUtf8(c.pay);
            // The net is minus the payment, except 0,00, which has no sign.
            const QString net = pay == QStringLiteral("0,00") ? pay : QLatin1Char('-') + pay;
            EXPECT_EQ(Doc(*f).at(7), defendant.arg(pay, net));
        } else {
            ASSERT_EQ(FMessages.size(), 1u);
            EXPECT_EQ(FMessages[0], std::make_pair(QMessageBox::Warning, c.message));
            EXPECT_EQ(f->rv->toPlainText(), QStringLiteral("прежний результат"));
            EXPECT_EQ(f->PageControl->currentWidget(), f->tsDecision);
        }
    }
    // the share the figures use is printed whole: 14 000 × 0,3333335 = 4 666,669 → 4 666,67
    // in two payments of 2 333,34 and 2 333,33
    FMessages.clear();
    f->edSatisfiedProp->setText(QStringLiteral("0,3333335"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.empty());
    ASSERT_GE(Doc(*f).size(), 8);
    // The outcome line carries the share with all seven places, not rounded.
    EXPECT_EQ(Doc(*f).at(2), QStringLiteral("Результат дела: Иск удовлетворен частично, доля иска 0,3333335."));
    EXPECT_EQ(Doc(*f).at(7), defendant.arg(QStringLiteral("2\u00A0333,33"), QStringLiteral("-2\u00A0333,33")));
}

TEST_F(RashodFrameTest, RunPostsAnOpenEditorAndReportsAFailedCalculation)
{
    auto f = NewFrame();
    BuildCase(*f);
    // a value still being typed counts
    TypeCell(f->gridAssessments, 0, T::acAcceptedAmount, QStringLiteral("9000"), false);
    ASSERT_TRUE(f->gridAssessments->IsEditing());
    f->GetCalcActions()->Run();
    EXPECT_FALSE(f->gridAssessments->IsEditing());
    // 9000 + 4000 = 13000 accepted under full satisfaction gives the plaintiff 13000 and a net of
    // 13000 − 15000 = −2000, so Run posted the editor before reading the tables.
    EXPECT_EQ(
        Doc(*f).at(5),
        QStringLiteral("Участник: Истец Иванов, Получить: 13\u00A0000,00, Заплатить: 0,00, Итог: -2\u00A0000,00"));
    EXPECT_TRUE(FMessages.empty());

    // sums beyond the range of money stop the calculation with a message; the
    // result of the earlier amounts went when they were edited
    TypeCell(f->gridExpenses, 0, T::ecAmount, QStringLiteral("900000000000000"));
    TypeCell(f->gridExpenses, 1, T::ecAmount, QStringLiteral("900000000000000"));
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].first, QMessageBox::Critical);
    EXPECT_FALSE(FMessages[0].second.isEmpty());
    EXPECT_TRUE(f->rv->document()->isEmpty());
    EXPECT_EQ(f->rv->placeholderText(), QString::fromUtf8(kDocumentOutOfDateText));
}

TEST_F(RashodFrameTest, AnEditedInputTakesTheResultAwayWithoutReportingAChange)
{
    auto f = NewFrame();
    BuildCase(*f);
    // The edits run one after another on the same frame, each after a fresh Run, so later edits
    // see earlier ones: the expense deleted at row 3 is the one the previous entry added.
    const struct
    {
        const char *name;
        std::function<void(TframeCalc_Rashod &)> edit;
    } edits[] = {
        {"a participant's name", [](TframeCalc_Rashod &f) { TypeCell(f.gridParticipants, 2, T::pcName, "Сидоров"); }},
        {"a role", [](TframeCalc_Rashod &f) { Choose(f.gridParticipants, 2, T::pcRole, QStringLiteral("Другое")); }},
        {"an amount", [](TframeCalc_Rashod &f) { TypeCell(f.gridExpenses, 0, T::ecAmount, "12000"); }},
        // (a new expense of nothing would refuse the next Run: it gets its amount)
        {"a new expense",
         [](TframeCalc_Rashod &f) {
             f.btnAddExpense->click();
             TypeCell(f.gridExpenses, f.gridExpenses->model()->rowCount() - 1, T::ecAmount, "100");
         }},
        {"a deleted expense",
         [](TframeCalc_Rashod &f) {
             f.gridExpenses->setCurrentIndex(f.gridExpenses->model()->index(3, T::ecAmount));
             f.btnDeleteExpense->click();
         }},
        {"an accepted amount",
         [](TframeCalc_Rashod &f) { TypeCell(f.gridAssessments, 1, T::acAcceptedAmount, "3000"); }},
        {"the case result", [](TframeCalc_Rashod &f) { f.cbCaseResult->setCurrentIndex(crRejection); }},
        {"the share", [](TframeCalc_Rashod &f) { QTest::keyClicks(f.edSatisfiedProp, "5"); }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        // the share is typed only where it counts
        f->cbCaseResult->setCurrentIndex(
            QString::fromUtf8(e.name) == QStringLiteral("the share") ? crPartialSatisfaction : crFullSatisfaction);
        f->edSatisfiedProp->setText(QStringLiteral("1"));
        f->GetCalcActions()->Run();
        ASSERT_GT(Doc(*f).size(), 3);
        e.edit(*f);
        // The document is emptied and the placeholder shows the out-of-date text.
        EXPECT_TRUE(f->rv->document()->isEmpty());
        EXPECT_EQ(f->rv->placeholderText(), QString::fromUtf8(kDocumentOutOfDateText));
    }
    EXPECT_TRUE(FReports.empty());
}

TEST_F(RashodFrameTest, ShowsAModelAndReadsItBack)
{
    TRashodInputs in;
    in.Participants = {{"{P}", "Истец Иванов", prPlaintiff}, {"{D}", "ООО \"Строй\"", prDefendant}};
    // The last two expense fields are passed as shown; the round trip below checks only Id, bearer
    // and amount.
    in.Expenses = {{"{E1}", "{P}", Money::fromRoubles(63200), "", 1},
                   {"{E2}", "{D}", Money::fromRoubles(40000), "", 1}};
    in.Assessments = {{"{E1}", asAccepted, Money::fromRoubles(63200)}, {"{E2}", asAccepted, Money::fromRoubles(40000)}};
    in.CaseResult = crPartialSatisfaction;
    in.SatisfiedProportion = QStringLiteral("0,6");

    auto f = NewFrame();
    // ShowInputs fills the grids and the decision controls. Bearer and expense columns show names
    // resolved from the Ids.
    f->ShowInputs(in);
    EXPECT_EQ(Cell(f->gridParticipants, 1, T::pcName), QStringLiteral("ООО \"Строй\""));
    EXPECT_EQ(Cell(f->gridParticipants, 1, T::pcRole), QStringLiteral("Ответчик"));
    EXPECT_EQ(Cell(f->gridExpenses, 1, T::ecIncurredBy), QStringLiteral("ООО \"Строй\""));
    EXPECT_EQ(Cell(f->gridAssessments, 0, T::acExpenseId),
              QStringLiteral("Истец Иванов - 63\u00A0200,00\u00A0руб. (№1)"));
    EXPECT_EQ(f->cbCaseResult->currentIndex(), int(crPartialSatisfaction));
    EXPECT_EQ(f->edSatisfiedProp->text(), QStringLiteral("0,6"));

    // ReadInputs must give back the same Ids, names, roles, amounts, statuses, result and share
    // text.
    const TRashodInputs back = f->ReadInputs();
    ASSERT_EQ(back.Participants.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.Participants[i].ID, in.Participants[i].ID);
        EXPECT_EQ(back.Participants[i].Name, in.Participants[i].Name);
        EXPECT_EQ(back.Participants[i].Role, in.Participants[i].Role);
        EXPECT_EQ(back.Expenses[i].ID, in.Expenses[i].ID);
        EXPECT_EQ(back.Expenses[i].IncurredBy, in.Expenses[i].IncurredBy);
        EXPECT_EQ(back.Expenses[i].Amount, in.Expenses[i].Amount);
        EXPECT_EQ(back.Assessments[i].ExpenseId, in.Assessments[i].ExpenseId);
        EXPECT_EQ(back.Assessments[i].Status, in.Assessments[i].Status);
        EXPECT_EQ(back.Assessments[i].AcceptedAmount, in.Assessments[i].AcceptedAmount);
    }
    EXPECT_EQ(back.CaseResult, in.CaseResult);
    EXPECT_EQ(back.SatisfiedProportion, in.SatisfiedProportion);

    // Run shows the model's text under the title
    f->GetCalcActions()->Run();
    EXPECT_TRUE(FMessages.empty());
    // The frame's document is the title and a blank line followed by DistributionText's lines for
    // the same inputs and share, so the frame and the model format alike.
    QStringList expected =
        DistributionText(CalculateInputs(in), crPartialSatisfaction, *ParseSatisfiedProportion(in.SatisfiedProportion))
            .split(QLatin1Char('\n'));
    expected.removeLast(); // the text ends with a line break
    EXPECT_EQ(Doc(*f), QStringList({QStringLiteral("Результаты расчета расходов"), QString()}) + expected);
    EXPECT_EQ(Doc(*f).at(9), QStringLiteral("ООО \"Строй\" → Истец Иванов: 37\u00A0920,00"));
}

TEST_F(RashodFrameTest, ARefusedInputIsShownWithItsMessage)
{
    auto f = NewFrame();
    BuildCase(*f);
    f->GetCalcActions()->Run();
    ASSERT_GT(Doc(*f).size(), 3);
    // the second assessment made for the first expense as well
    f->PageControl->setCurrentIndex(0);
    // Row 2 now points at the first expense, which row 1 already rates. The tab is reset on both
    // sides of this step so that the switch made by the refusal can be seen.
    Choose(f->gridAssessments, 1, T::acExpenseId, ExpenseNames(*f).at(0));
    f->rv->setPlainText(QStringLiteral("прежний результат"));
    f->PageControl->setCurrentIndex(0);
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1u);
    // The message names the row, the earlier row and the column. The frame moves to the
    // assessments tab with row index 1 current and keeps the old result.
    EXPECT_EQ(FMessages[0],
              std::make_pair(QMessageBox::Warning, QStringLiteral("Оценки, строка 2: этот расход уже оценен в строке 1 "
                                                                  "(столбец «ID расхода»).")));
    EXPECT_EQ(f->PageControl->currentWidget(), f->tsAssessments);
    EXPECT_EQ(f->gridAssessments->currentIndex().row(), 1);
    EXPECT_EQ(f->rv->toPlainText(), QStringLiteral("прежний результат"));
}

TEST_F(RashodFrameTest, ClosingATabThatHoldsInputsAsksFirst)
{
    const auto closeQuestion =
        std::make_pair(QMessageBox::Question, QStringLiteral("Закрыть расчет? Введенные данные будут потеряны."));
    struct Case
    {
        const char *name;
        std::function<void(TframeCalc_Rashod &)> fill;
        bool asks;
    };
    const Case cases[] = {
        {"nothing typed", [](TframeCalc_Rashod &) {}, false},
        {"a participant", [](TframeCalc_Rashod &f) { f.btnAddParticipant->click(); }, true},
        {"an expense", [](TframeCalc_Rashod &f) { f.btnAddExpense->click(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A real tab widget makes closing visible as a drop in the tab count; the frame becomes
        // its second page.
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Начало"));
        // The QPointer turns null once the frame is destroyed.
        QPointer<TframeCalc_Rashod> f = new TframeCalc_Rashod;
        tabs.addTab(f, QStringLiteral("Расходы"));
        c.fill(*f);
        FMessages.clear();
        // Only a frame holding rows asks, and No keeps both tabs.
        if (c.asks) {
            FAnswer = QMessageBox::No;
            // SpeedButton1 closes the frame's tab, asking first when inputs were entered.
            f->SpeedButton1->click();
            ASSERT_EQ(FMessages.size(), 1u);
            EXPECT_EQ(FMessages[0], closeQuestion);
            EXPECT_EQ(tabs.count(), 2);
            FMessages.clear();
        }
        FAnswer = QMessageBox::Yes;
        f->SpeedButton1->click();
        EXPECT_EQ(FMessages.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(tabs.count(), 1);
        // The frame is deleted later, so deferred deletes are flushed before its destruction is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull());
    }
}
