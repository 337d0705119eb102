// The indexation frame with its widgets (offscreen): Run and the document from
// the shipped template, the refusals, the CPI grid over the application
// database shared by every open tab, the local copy, the modified rule and the
// calculation file.

#include "frames/hcindexing/APPFrameCalc_HCIndexingAmounts.h"
#include "frames/hcindexing/IpcStore.h"

#include "shell/TDocumentView.h"
#include "services/APPCalcFile.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "services/APPTemplates.h"
#include "services/FrameRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace tv;
using namespace tv::hcindexing;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using TFrame = TframeCalc_HCIndexingAmounts;

class IndexingFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        tv::InitAppConfig();
        // Nothing of an earlier test stays in the data folder.
        QFile::remove(TFrame::IpcLocalPath());
        QFile::remove(tv::TemplatePath(QString::fromLatin1(TFrame::kTemplateName)));
        FOldSink = tv::SetMessageSink([this](QMessageBox::Icon, const QString &caption, const QString &text,
                                             QMessageBox::StandardButtons buttons) {
            FMessages << text;
            FCaptions << caption;
            return int(buttons & QMessageBox::Yes ? FAnswer : QMessageBox::Ok);
        });
        FOldDialog = TCalcFrameBase::SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &r) {
            FDialogs.push_back(r);
            return FDialogAnswer;
        });
        FOldEditor = TFrame::SetIpcRowEditor([this](QWidget *, const TIpcRow &row, bool append) {
            FEdited.push_back({row, append});
            return FEditorAnswer;
        });
        FDm = std::make_unique<Tdm>(nullptr, FDir.filePath(QStringLiteral("TarventoRidazu.db")));
        ASSERT_NE(FDm->MainDB(), nullptr);
    }

    void TearDown() override
    {
        FDm.reset();
        TFrame::SetIpcRowEditor(FOldEditor);
        TCalcFrameBase::SetFileDialogRunner(FOldDialog);
        tv::SetMessageSink(FOldSink);
        QFile::remove(TFrame::IpcLocalPath());
        tv::DoneAppConfig();
    }

    std::unique_ptr<TFrame> NewFrame()
    {
        auto f = std::make_unique<TFrame>();
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { FReports.push_back({op, on}); });
        f->resize(1200, 800);
        f->show();
        return f;
    }

    static void SetInputs(TFrame &f, const char *sum, const char *start, const char *stop)
    {
        f.ed_loanAmount->setText(QString::fromUtf8(sum));
        f.ed_start->setText(QString::fromLatin1(start));
        f.ed_stop->setText(QString::fromLatin1(stop));
    }

    static QString Doc(TFrame &f) { return f.DocumentView()->toPlainText(); }

    std::optional<int64_t> DbIpc(int year, int month)
    {
        for (const TIpcRow &r : ReadIpcRows(*FDm->MainDB()))
            if (r.year == year && r.month == month)
                return r.ipc;
        return std::nullopt;
    }

    static int RowOf(const TFrame &f, int year, int month)
    {
        for (size_t i = 0; i < f.IpcRows().size(); ++i)
            if (f.IpcRows()[i].year == year && f.IpcRows()[i].month == month)
                return int(i);
        return -1;
    }

    bool Reported(TCalcProcType op, bool on) const
    {
        return std::find(FReports.begin(), FReports.end(), std::make_pair(op, on)) != FReports.end();
    }

    QString Path(const QString &name) const { return FDir.filePath(name); }

    QTemporaryDir FDir;
    std::unique_ptr<Tdm> FDm;
    QStringList FMessages, FCaptions;
    int FAnswer = QMessageBox::Yes;
    QString FDialogAnswer;
    std::vector<TFileDialogRequest> FDialogs;
    std::optional<TIpcRow> FEditorAnswer;
    std::vector<std::pair<TIpcRow, bool>> FEdited;
    std::vector<std::pair<TCalcProcType, bool>> FReports;
    tv::TMessageSink FOldSink;
    TCalcFrameBase::TFileDialogRunner FOldDialog;
    TFrame::TIpcRowEditor FOldEditor;
};

} // namespace

TEST_F(IndexingFrameTest, StartsWithAllOperationsTheDefaultsAndTheDatabaseTable)
{
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Индексация присужденных сумм"));
    EXPECT_EQ(f->GUID(), QStringLiteral("{6596DA4B-69A1-46DF-950C-4F47AC93B617}"));
    EXPECT_EQ(f->objectName(), QStringLiteral("frameCalc_HCIndexingAmounts"));
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_TRUE(f->GetCalcActions()->Exists(op)) << int(op);
        EXPECT_EQ(f->GetCalcActionEnabled(op), !IsDocumentCommand(op)) << int(op); // no document yet
    }
    EXPECT_EQ(f->spdbtCloseCalc->toolTip(), QStringLiteral("Закрыть расчет"));
    EXPECT_EQ(f->ed_loanAmount->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f->ed_start->date(), QDate::currentDate());
    EXPECT_EQ(f->ed_stop->date(), QDate::currentDate());
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());

    EXPECT_EQ(f->IpcRows(), BuiltInIpcRows());
    EXPECT_EQ(f->grdIpc->model()->rowCount(), 186); // to June 2025
    EXPECT_EQ(f->grdIpc->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ИПЦ"));
    EXPECT_EQ(f->grdIpc->model()->index(0, 2).data().toString(), QStringLiteral("101,64"));
    EXPECT_FALSE(f->lblNoData->isVisible());
    // the template is put into the templates folder
    EXPECT_TRUE(QFileInfo::exists(tv::TemplatePath(QString::fromLatin1(TFrame::kTemplateName))));

    const tv::TFrameClassInfo *info = tv::FrameClassOf(5);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, QStringLiteral("TframeCalc_HCIndexingAmounts"));
    EXPECT_TRUE(static_cast<bool>(info->load));
}

TEST_F(IndexingFrameTest, RunBuildsTheDocumentOfTheWorkedExample)
{
    auto f = NewFrame();
    SetInputs(*f, "100 000", "15.01.2020", "10.03.2020");
    FReports.clear();
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    EXPECT_EQ(f->IndexValue().Format(6), QStringLiteral("1,007285"));

    const QString doc = Doc(*f);
    for (const char *text :
         {"Присужденная сумма: 100 000,00 руб.", "Период индексации: 15.01.2020 – 10.03.2020",
          "+ 0,40 % × (17/31) × 100 000,00", "219,35", "+ 100 219,35 × (1,0033 − 1)", "330,72",
          "+ 0,55 % × (10/31) × 100 550,08", "178,40", "15.01.2020 – 31.01.2020", "01.02.2020 – 29.02.2020",
          "01.03.2020 – 10.03.2020", "Индекс за период: 1,007285 (17 дней : 1,003300 × 10 дней)",
          "Цены за период выросли (индекс за период больше 1), присужденная сумма индексируется.",
          "Сумма индексации: 728,47 руб.", "Присужденная сумма с учетом индексации: 100 728,47 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
    // no line breaks inside an amount with its «руб.», a percent or an article
    const QString raw = f->DocumentView()->document()->toRawText();
    for (const char *text :
         {"100\u00A0000,00\u00A0руб.", "728,47\u00A0руб.", "100\u00A0728,47\u00A0руб.", "15.01.2020\u00A0– 10.03.2020",
          "0,40\u00A0% × (17/31) × 100\u00A0000,00", "ст.\u00A0208", "ст.\u00A0183"})
        EXPECT_TRUE(raw.contains(QString::fromUtf8(text))) << text;
    // the month table lists every month of the year, also those after the stop
    for (const TIpcRow &r : BuiltInIpcRows())
        if (r.year == 2020) {
            EXPECT_TRUE(doc.contains(FormatIpc(r.ipc))) << r.month;
        }
    EXPECT_FALSE(doc.contains(QStringLiteral("SCAN")));
    EXPECT_FALSE(doc.contains(QStringLiteral("mt_out")));

    // the document's commands are on, and the calculation has unsaved changes
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        EXPECT_TRUE(Reported(op, true)) << int(op);
    EXPECT_EQ(FReports.back(), std::make_pair(cptSave, true));
}

// Each line of the document equals its own formula; the lines add up to a kopeck
// more than the total, and the document says why, beside the total.
TEST_F(IndexingFrameTest, EachLineIsItsOwnFormulaAndTheDocumentSaysWhyTheyDifferFromTheTotal)
{
    auto f = NewFrame();
    SetInputs(*f, "250 000", "10.04.2019", "25.09.2019");
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    const QString doc = Doc(*f);
    for (const char *text :
         {"+ 0,29 % × (21/30) × 250 000,00\n507,50", "+ 250 507,50 × (1,0034 × 1,0004 × 1,0020 × 0,9976 − 1)\n850,48",
          "− 0,16 % × (25/30) × 251 357,98\n−335,14",
          "присужденная сумма индексируется. Каждая строка расчета округлена до копеек отдельно, а сумма индексации "
          "округлена один раз, от точного произведения индексов, поэтому она отличается от суммы строк (1 022,84 "
          "руб.).\nСумма индексации: 1 022,83 руб.",
          "Присужденная сумма с учетом индексации: 251 022,83 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("335,15"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("в сумме дают ее итог"))) << doc.toStdString();
}

// Prices fell over 01.08.2017–30.09.2017 (0,9946 × 0,9985 = 0,993108): the index is
// shown, the indexation is 0,00 and the document says why; no figure is negative.
TEST_F(IndexingFrameTest, ARunOverFallingPricesIndexesNothingAndSaysWhy)
{
    auto f = NewFrame();
    SetInputs(*f, "100 000", "01.08.2017", "30.09.2017");
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    const QString doc = Doc(*f);
    for (const char *text :
         {"Индекс за период: 0,993108 (31 день : 0,994600 × 30 дней : 0,998500)",
          "Цены за период не выросли (индекс за период не больше 1), поэтому присужденная сумма не индексируется.",
          "01.08.2017 – 30.09.2017", "Индекс за период 0,993108 не больше 1: цены не выросли, сумма не индексируется",
          "Сумма индексации: 0,00 руб.", "Присужденная сумма с учетом индексации: 100 000,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("689,19")));
    EXPECT_FALSE(doc.contains(QStringLiteral("99 310,81")));
    // a sign bound to a figure (the dash between the dates stands apart)
    static const QRegularExpression negative(QStringLiteral("(^|\\s|\\()[-−]\\d"));
    EXPECT_FALSE(negative.match(doc).hasMatch()) << negative.match(doc).captured().toStdString();
}

// A template the user edited before the conclusion existed still builds, and still
// says that nothing is indexed: the line of the calculation carries it.
TEST_F(IndexingFrameTest, AnEarlierTemplateStillSaysThatFallingPricesAreNotIndexed)
{
    // the Cyrillic of an RTF file as \uN? escapes
    const auto rtfAscii = [](const QString &text) {
        QByteArray out;
        for (QChar c : text)
            out += c.unicode() < 128 ? QByteArray(1, char(c.unicode()))
                                     : QByteArray("\\u") + QByteArray::number(c.unicode()) + '?';
        return out;
    };
    // the user's copy, which the program never overwrites
    auto f = NewFrame();
    const QString path = tv::TemplatePath(QString::fromLatin1(TFrame::kTemplateName));
    {
        QFile t(path);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(rtfAscii(QString::fromUtf8(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
            "\\pard Долг: \\\\Долг\\\\ руб., период \\\\Период\\\\\\par\n"
            "\\pard \\\\SCAN(mt_out)\\\\\\par\n"
            "\\pard \\\\mt_out:ffx\\\\ = \\\\mt_out:fdelta\\\\\\par\n"
            "\\pard \\\\ENDSCAN\\\\\\par\n"
            "\\pard Индекс: \\\\Индекс\\\\ (\\\\ИндексПодробно\\\\)\\par\n"
            "\\pard Сумма индексации: \\\\ИндексСумма\\\\ руб., с индексацией \\\\ДолгИндекс\\\\ руб.\\par\n}")));
    }
    SetInputs(*f, "100 000", "01.08.2017", "30.09.2017");
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    const QString doc = Doc(*f);
    for (const char *text : {"Индекс за период 0,993108 не больше 1: цены не выросли, сумма не индексируется = 0,00",
                             "Сумма индексации: 0,00 руб., с индексацией 100 000,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
}

TEST_F(IndexingFrameTest, RefusedInputsAreToldAndComputeNothing)
{
    auto f = NewFrame();
    struct Case
    {
        const char *sum, *start, *stop, *message;
    };
    const Case cases[] = {
        {"1000", "", "10.03.2020", "Укажите дату начала периода индексации."},
        {"1000", "15.01.2020", "", "Укажите дату окончания периода индексации."},
        {"1000", "31.02.2020", "10.03.2020", "Укажите дату начала периода индексации."},
        {"1000", "11.03.2020", "10.03.2020", "Дата начала периода индексации позже даты его окончания."},
        {"", "15.01.2020", "10.03.2020", "«Размер присужденной суммы»: значение не указано."},
        {",", "15.01.2020", "10.03.2020",
         "«Размер присужденной суммы»: «,» — это не число: пишутся цифры и одна десятичная запятая, например 12 "
         "500,50."},
        {"0", "15.01.2020", "10.03.2020", "«Размер присужденной суммы»: «0» — сумма должна быть больше нуля."},
        {"0,00", "15.01.2020", "10.03.2020", "«Размер присужденной суммы»: «0,00» — сумма должна быть больше нуля."},
        {"1 0 0 0", "15.01.2020", "10.03.2020",
         "«Размер присужденной суммы»: «1 0 0 0» — пробел ставится только между группами из трех цифр, например 1 000 "
         "000."},
        {"12345678901234,56", "15.01.2020", "10.03.2020",
         "«Размер присужденной суммы»: «12345678901234,56» — не больше 15 значащих цифр: больше расчет не сохраняет "
         "точно."},
        {"1000", "15.06.2025", "31.08.2025",
         "Нет индексов потребительских цен за: 07.2025, 08.2025. Добавьте их в таблицу индексов."},
    };
    for (const Case &c : cases) {
        FMessages.clear();
        FCaptions.clear();
        SetInputs(*f, c.sum, c.start, c.stop);
        f->RunCalc();
        EXPECT_EQ(FMessages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(FCaptions, QStringList{QStringLiteral("Сообщение")});
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument()) << c.message;
        EXPECT_EQ(f->IndexValue(), TFixed::One());
    }

    // a period of one day is fine
    FMessages.clear();
    SetInputs(*f, "1000", "10.03.2020", "10.03.2020");
    f->RunCalc();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Индекс за период: 1,000177")));

    // the 2024 example: the shipped indices give the rise, a refused Run leaves no document
    SetInputs(*f, "100000", "15.01.2024", "21.03.2024");
    f->RunCalc();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Индекс за период: 1,014221")));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Сумма индексации: 1 422,06 руб.")));
    const QString shown = Doc(*f);
    SetInputs(*f, "100000", "15.01.2024", "21.07.2025");
    f->RunCalc();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral(
                             "Нет индексов потребительских цен за: 07.2025. Добавьте их в таблицу индексов.")});
    EXPECT_EQ(Doc(*f), shown); // nothing new is produced
    EXPECT_EQ(f->IndexValue().Format(6), QStringLiteral("1,014221"));
}

TEST_F(IndexingFrameTest, MissingTemplateIsToldAndTheViewKeepsItsDocument)
{
    auto f = NewFrame();
    SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
    f->RunCalc();
    const QString before = Doc(*f);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(QFile::remove(tv::TemplatePath(QString::fromLatin1(TFrame::kTemplateName))));
    SetInputs(*f, "5000", "15.01.2020", "10.03.2020");
    f->RunCalc();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Шаблон \"tplHCIndexingAmounts.rtf\" не найден.")});
    EXPECT_EQ(Doc(*f), before);
}

TEST_F(IndexingFrameTest, GridEditsReachTheDatabaseAndEveryOpenTab)
{
    auto a = NewFrame();
    auto b = NewFrame();

    // a new month through the edit form: proposed after the last one
    FEditorAnswer = TIpcRow{2025, 7, 10037};
    QTest::mouseClick(a->btnIpcAdd, Qt::LeftButton);
    ASSERT_EQ(FEdited.size(), 1u);
    EXPECT_EQ(FEdited[0].first, (TIpcRow{2025, 7, 10000}));
    EXPECT_TRUE(FEdited[0].second);
    EXPECT_EQ(DbIpc(2025, 7), 10037);
    EXPECT_EQ(b->IpcRows().back(), (TIpcRow{2025, 7, 10037}));
    // CPI edits are not inputs of the calculation file
    EXPECT_FALSE(Reported(cptSave, true));

    // the same year and month again is refused
    FEditorAnswer = TIpcRow{2025, 7, 10099};
    a->AppendIpcRow();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Индекс за 07.2025 уже есть в таблице.")});
    EXPECT_EQ(DbIpc(2025, 7), 10037);

    // an edit in one tab is what the other tab runs with, and its merge keeps it
    a->grdIpc->selectRow(RowOf(*a, 2020, 2));
    FEditorAnswer = TIpcRow{2020, 2, 10100};
    a->EditIpcRow();
    EXPECT_EQ(DbIpc(2020, 2), 10100);
    SetInputs(*b, "100000", "01.02.2020", "29.02.2020");
    b->RunCalc();
    EXPECT_EQ(b->IndexValue().Format(6), QStringLiteral("1,010000"));
    EXPECT_EQ(DbIpc(2020, 2), 10100);
    // a change made behind the tabs' back (another copy of the program) is not overwritten by any Run
    FDm->MainDB()->exec("UPDATE IPC SET IPC = 100.5 WHERE YEAR = 2020 AND MONTH = 2");
    a->RunCalc();
    EXPECT_EQ(DbIpc(2020, 2), 10050);
    b->RunCalc();
    EXPECT_EQ(b->IndexValue().Format(6), QStringLiteral("1,005000"));
    EXPECT_EQ(DbIpc(2020, 2), 10050);

    // deleting in the grid deletes from the database; a tab opened later does not bring it back
    FMessages.clear();
    b->grdIpc->selectRow(RowOf(*b, 2020, 3));
    FAnswer = QMessageBox::No;
    QTest::mouseClick(b->btnIpcDelete, Qt::LeftButton);
    EXPECT_EQ(DbIpc(2020, 3), 10055);
    FAnswer = QMessageBox::Yes;
    QTest::mouseClick(b->btnIpcDelete, Qt::LeftButton);
    EXPECT_EQ(FMessages.size(), 2);
    EXPECT_EQ(FMessages.back(), QStringLiteral("Удалить индекс за 03.2020?"));
    EXPECT_FALSE(DbIpc(2020, 3));
    EXPECT_EQ(RowOf(*a, 2020, 3), -1);
    a.reset();
    auto c = NewFrame();
    EXPECT_FALSE(DbIpc(2020, 3));
    EXPECT_EQ(RowOf(*c, 2020, 3), -1);
    EXPECT_EQ(c->IpcRows().size(), 186u); // one added, one deleted

    // the local copy follows the database
    const auto local = LoadIpcFile(TFrame::IpcLocalPath());
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, ReadIpcRows(*FDm->MainDB()));
}

TEST_F(IndexingFrameTest, LocalCopyIsMergedIntoTheDatabaseWhenATabOpens)
{
    ASSERT_TRUE(SaveIpcFile(TFrame::IpcLocalPath(), {{2020, 1, 10050}, {2025, 7, 10084}}));
    auto f = NewFrame();
    EXPECT_EQ(DbIpc(2020, 1), 10050); // replaced
    EXPECT_EQ(DbIpc(2025, 7), 10084); // added
    EXPECT_EQ(DbIpc(2020, 2), 10033); // rows the copy lacks stay
    EXPECT_EQ(f->IpcRows().size(), 187u);
    f.reset();
    EXPECT_EQ(LoadIpcFile(TFrame::IpcLocalPath())->size(), 187u);
}

// A local copy that is not what it claims is told when the tab opens and merges
// nothing; a FIFO in its place does not hang the tab.
TEST_F(IndexingFrameTest, RefusedLocalCopyIsToldAndMergesNothing)
{
    const QString path = TFrame::IpcLocalPath();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "TarventoRidazu.IPC", "version": 1, "rows": [{"year": 2020, "month": 1, "ipc": "100.50"},
                    {"year": 2020, "month": 3, "ipc": 9223372036854775807}]})");
    }
    {
        auto f = NewFrame();
        EXPECT_EQ(FMessages,
                  QStringList{QStringLiteral("Файл индексов %1 не прочитан: индекс за 03.2020 равен "
                                             "9223372036854775807, а индекс месяца бывает только от 50 до 200.")
                                  .arg(QDir::toNativeSeparators(path))});
        EXPECT_EQ(DbIpc(2020, 1), 10040);
        EXPECT_EQ(DbIpc(2020, 3), 10055);
        EXPECT_EQ(f->IpcRows(), ReadIpcRows(*FDm->MainDB()));
        // the opening tab wrote a good copy over it (nothing is written when a tab closes)
        EXPECT_EQ(LoadIpcFile(path), ReadIpcRows(*FDm->MainDB()));
    }

    FMessages.clear();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    {
        auto f = NewFrame();
        EXPECT_EQ(FMessages, QStringList{QStringLiteral("Файл индексов %1 не прочитан: это не обычный файл.")
                                             .arg(QDir::toNativeSeparators(path))});
        EXPECT_EQ(f->IpcRows(), BuiltInIpcRows());
        // the opening tab put a copy of its own in its place
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

// An application database whose IPC is an endless view: the tab opens and says so,
// Run refuses at once instead of spinning, and nothing is computed.
TEST_F(IndexingFrameTest, EndlessViewInsteadOfTheIndexTableIsRefused)
{
    FDm->MainDB()->exec("DROP TABLE IPC;"
                        "CREATE VIEW IPC AS WITH RECURSIVE r(YEAR, MONTH, IPC) AS (SELECT 2020, 1, 100.4 UNION ALL "
                        "SELECT YEAR, MONTH, IPC FROM r) SELECT * FROM r;");
    const QString refused = QStringLiteral("Не удалось прочитать таблицу индексов из файла с данными программы\n"
                                           "Таблица индексов IPC в файле с данными программы не является обычной "
                                           "таблицей.");
    auto f = NewFrame();
    EXPECT_EQ(FMessages, QStringList{refused});
    FMessages.clear();
    SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
    f->RunCalc();
    EXPECT_EQ(FMessages, QStringList{refused});
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    EXPECT_EQ(f->IndexValue(), TFixed::One());
}

TEST_F(IndexingFrameTest, WithoutTheDatabaseTheLocalCopyIsTheTable)
{
    FDm.reset();
    ASSERT_EQ(tv::dm, nullptr);
    auto f = NewFrame();
    EXPECT_EQ(f->IpcRows(), BuiltInIpcRows());
    EXPECT_TRUE(f->DeleteIpcRow(RowOf(*f, 2020, 2)));
    EXPECT_EQ(LoadIpcFile(TFrame::IpcLocalPath())->size(), 185u);
    SetInputs(*f, "100000", "01.01.2020", "31.03.2020");
    f->RunCalc();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral(
                             "Нет индексов потребительских цен за: 02.2020. Добавьте их в таблицу индексов.")});
    EXPECT_EQ(f->IndexValue(), TFixed::One());
    FMessages.clear();
    SetInputs(*f, "100000", "01.03.2020", "31.03.2020");
    f->RunCalc();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
    EXPECT_EQ(f->IndexValue().Format(6), QStringLiteral("1,005500"));
}

// Each input edit puts the shown document out of date: the view is emptied and says
// so, the document commands are off until the next Run, and Save is on.
TEST_F(IndexingFrameTest, InputEditsPutTheDocumentOutOfDate)
{
    auto f = NewFrame();
    f->activateWindow();
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"sum",
         [&] {
             f->ed_loanAmount->setFocus();
             QTest::keyClick(f->ed_loanAmount, Qt::Key_Backspace);
         }},
        {"start",
         [&] {
             f->ed_start->setFocus();
             QTest::keyClick(f->ed_start, Qt::Key_Backspace);
         }},
        {"stop",
         [&] {
             f->ed_stop->setFocus();
             QTest::keyClick(f->ed_stop, Qt::Key_Backspace);
         }},
        {"today", [&] { emit f->lblToday->linkActivated(QStringLiteral("today")); }},
    };
    for (const auto &[name, edit] : edits) {
        SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
        f->RunCalc();
        ASSERT_FALSE(Doc(*f).isEmpty()) << name;
        f->SetCalcActionEnabled(cptSave, false);
        FReports.clear();
        edit();
        EXPECT_TRUE(f->DocumentOutOfDate()) << name;
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument()) << name;
        for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
            EXPECT_FALSE(f->GetCalcActionEnabled(op)) << name << " " << int(op);
        EXPECT_TRUE(Reported(cptSave, true)) << name;
    }
    EXPECT_EQ(f->ed_stop->date(), QDate::currentDate());

    // a Run for the new inputs brings the commands back
    SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
    f->RunCalc();
    EXPECT_FALSE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
}

// A file the frame wrote before its inputs became a model opens with its inputs and document.
TEST_F(IndexingFrameTest, FileWrittenBeforeTheModelOpens)
{
    const QString file = Path(QStringLiteral("old.tvx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_SOURCE_DIR "/tests/frames/hcindexing/fixtures/indexing.tvx"), file));
    auto f = NewFrame();
    ASSERT_TRUE(f->LoadFromFile(file));
    EXPECT_EQ(f->Inputs(),
              (TIndexingInputs{QStringLiteral("100\u00A0000,50"), QDate(2020, 1, 15), QDate(2020, 3, 10)}));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Присужденная сумма: 100 000,50 руб.")));
    EXPECT_FALSE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
}

TEST_F(IndexingFrameTest, FileRoundTripRestoresInputsAndDocument)
{
    auto f = NewFrame();
    SetInputs(*f, "100 000,5", "15.01.2020", "10.03.2020");
    f->RunCalc();
    const QString doc = Doc(*f);
    ASSERT_TRUE(doc.contains(QStringLiteral("100 000,50")));

    FDialogAnswer = Path(QStringLiteral("index"));
    f->GetCalcActions()->SaveAs();
    ASSERT_EQ(FDialogs.size(), 1u);
    EXPECT_EQ(FDialogs[0].fileName, QStringLiteral("Индексация присужденных сумм"));
    const QString file = Path(QStringLiteral("index.tvx"));
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Индексация присужденных сумм [ index.tvx ]"));
    EXPECT_EQ(FReports.back(), std::make_pair(cptSave, false));

    const tv::TCalcFileContent content = tv::TCalcFile::Read(file);
    EXPECT_EQ(content.Guid, QStringLiteral("{6596DA4B-69A1-46DF-950C-4F47AC93B617}"));
    EXPECT_EQ(content.Params.value(QStringLiteral("LOANAMOUNT")), QStringLiteral("100000.5"));
    EXPECT_EQ(content.Params.value(QStringLiteral("PERIOD_START")), QStringLiteral("15.01.2020"));
    EXPECT_EQ(content.Params.value(QStringLiteral("PERIOD_STOP")), QStringLiteral("10.03.2020"));
    EXPECT_EQ(content.Params.size(), 4);
    ASSERT_TRUE(content.PreviewContent.has_value());

    auto g = NewFrame();
    FReports.clear();
    ASSERT_TRUE(g->LoadFromFile(file));
    EXPECT_EQ(g->ed_loanAmount->text(), QStringLiteral("100\u00A0000,50"));
    EXPECT_EQ(g->ed_start->date(), QDate(2020, 1, 15));
    EXPECT_EQ(g->ed_stop->date(), QDate(2020, 3, 10));
    EXPECT_EQ(Doc(*g), doc); // shown as stored, not recomputed
    EXPECT_EQ(g->IndexValue(), TFixed::One());
    EXPECT_TRUE(Reported(cptRun, true));
    EXPECT_EQ(FReports.back(), std::make_pair(cptSave, false));

    // an empty date is stored as NULL and read back as the default
    g->ed_stop->clear();
    g->GetCalcActions()->Save();
    EXPECT_FALSE(tv::TCalcFile::Read(file).HasValue(QStringLiteral("PERIOD_STOP")));
    auto h = NewFrame();
    ASSERT_TRUE(h->LoadFromFile(file));
    EXPECT_EQ(h->ed_start->date(), QDate(2020, 1, 15));
    EXPECT_EQ(h->ed_stop->date(), QDate::currentDate());
}

// A stored sum with a fraction of a kopeck is shown as stored, stays so when the field
// is left, and Run refuses it: it is never rounded into a figure.
TEST_F(IndexingFrameTest, AStoredFractionOfAKopeckIsRefusedNotRounded)
{
    tv::TCalcParams params;
    params.AddText(QStringLiteral("LOANAMOUNT"), QStringLiteral("1000000.00495"));
    params.AddText(QStringLiteral("PERIOD_START"), QStringLiteral("15.01.2020"));
    params.AddText(QStringLiteral("PERIOD_STOP"), QStringLiteral("10.03.2020"));
    const QString file = Path(QStringLiteral("fraction.tvx"));
    tv::TCalcFile::Write(file, QStringLiteral("{6596DA4B-69A1-46DF-950C-4F47AC93B617}"), params);
    auto f = NewFrame();
    ASSERT_TRUE(f->LoadFromFile(file));
    const QString shown = QStringLiteral("1000000.00495"); // as stored: money keeps no such figure
    EXPECT_EQ(f->ed_loanAmount->text(), shown);
    f->ed_loanAmount->setFocus();
    emit f->ed_loanAmount->editingFinished();
    EXPECT_EQ(f->ed_loanAmount->text(), shown);
    FMessages.clear();
    f->RunCalc();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("«Размер присужденной суммы»: «") + shown +
                                     QStringLiteral("» — не больше двух знаков после запятой (рубли и копейки).")});

    // typed past the kopeck, a sum is refused as typed: never rewritten as a rounded amount
    // when the field is left
    f->ed_loanAmount->setText(QStringLiteral("99,999999"));
    emit f->ed_loanAmount->editingFinished();
    EXPECT_EQ(f->ed_loanAmount->text(), QStringLiteral("99,999999"));
    f->ed_loanAmount->setText(QStringLiteral("5730000"));
    emit f->ed_loanAmount->editingFinished();
    EXPECT_EQ(f->ed_loanAmount->text(), QStringLiteral("5\u00A0730\u00A0000,00"));
}

TEST_F(IndexingFrameTest, EmptyTableAndTheEditFormsLimits)
{
    auto f = NewFrame();
    FDm->MainDB()->exec("DELETE FROM IPC");
    emit TIpcTableSignal::Instance().changed();
    EXPECT_TRUE(f->IpcRows().empty());
    EXPECT_TRUE(f->lblNoData->isVisible());
    EXPECT_EQ(f->lblNoData->text(), QStringLiteral("Нет данных для отображения"));
    // nothing to edit or delete; a new row is proposed for the current month
    f->EditIpcRow();
    f->DeleteIpcRow();
    EXPECT_TRUE(FEdited.empty());
    EXPECT_TRUE(FMessages.isEmpty());
    FEditorAnswer = std::nullopt;
    f->AppendIpcRow();
    ASSERT_EQ(FEdited.size(), 1u);
    EXPECT_EQ(FEdited[0].first, (TIpcRow{QDate::currentDate().year(), QDate::currentDate().month(), 10000}));
    EXPECT_TRUE(f->IpcRows().empty()); // cancelled

    TIpcRowDialog dlg({2020, 2, 10033}, false);
    EXPECT_EQ(dlg.sedYear->minimum(), 2000);
    EXPECT_EQ(dlg.sedYear->maximum(), 3000);
    EXPECT_EQ(dlg.sedMonth->minimum(), 1);
    EXPECT_EQ(dlg.sedMonth->maximum(), 12);
    EXPECT_EQ(dlg.edIpc->minimum(), 50.0); // no month's index lies outside 50 to 200
    EXPECT_EQ(dlg.edIpc->maximum(), 200.0);
    EXPECT_EQ(dlg.Row(), (TIpcRow{2020, 2, 10033}));
    dlg.edIpc->setValue(101.276); // two decimals only
    EXPECT_EQ(dlg.Row().ipc, 10128);
    // rows outside the limits never reach the table
    EXPECT_FALSE(f->AppendIpcRow(TIpcRow{1999, 1, 10000}));
    EXPECT_FALSE(f->AppendIpcRow(TIpcRow{2020, 1, -1}));
    EXPECT_TRUE(f->IpcRows().empty());
}

// A typed period date replaces the old one whole; an unfinished one reads as no date.
TEST_F(IndexingFrameTest, TypedPeriodDates)
{
    auto f = NewFrame();
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("10.01.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
        {QStringLiteral("10.01.202"), QDate()},
        {QStringLiteral("31.04.2024"), QDate()},
    };
    for (TNullDateEdit *e : {f->ed_start, f->ed_stop}) {
        for (const auto &[typed, expected] : cases) {
            e->setDate(QDate(2024, 3, 17));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, typed);
            EXPECT_EQ(e->date(), expected) << e->objectName().toStdString() << " " << typed.toStdString();
        }
    }
}

// A corrected index of a month the document covers puts the document out of
// date in the tab that corrected it and in every other tab that shows one; a
// month of another year changes no document.
TEST_F(IndexingFrameTest, IndexEditsPutTheDocumentsTheyChangeOutOfDate)
{
    auto a = NewFrame();
    auto b = NewFrame();
    for (TFrame *f : {a.get(), b.get()}) {
        SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
        f->RunCalc();
        ASSERT_TRUE(Doc(*f).contains(QStringLiteral("Сумма индексации: 728,47 руб."))) << Doc(*f).toStdString();
        ASSERT_TRUE(f->GetCalcActionEnabled(cptPrint));
    }

    // another year: both documents stay
    ASSERT_TRUE(a->EditIpcRow(RowOf(*a, 2019, 5), TIpcRow{2019, 5, 10100}));
    for (TFrame *f : {a.get(), b.get()}) {
        EXPECT_FALSE(f->DocumentOutOfDate());
        EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
    }

    // February 2020 lies inside the period: neither document is current any more
    ASSERT_TRUE(a->EditIpcRow(RowOf(*a, 2020, 2), TIpcRow{2020, 2, 10100}));
    for (TFrame *f : {a.get(), b.get()}) {
        EXPECT_TRUE(f->DocumentOutOfDate());
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
        EXPECT_FALSE(Doc(*f).contains(QStringLiteral("728,47")));
        for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
            EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
    }
    // a fresh Run gives the figure of the corrected table
    b->RunCalc();
    EXPECT_FALSE(b->DocumentOutOfDate());
    EXPECT_TRUE(Doc(*b).contains(QStringLiteral("Сумма индексации: 1 401,14 руб.").replace(u' ', QChar(0x00A0))) ||
                Doc(*b).contains(QStringLiteral("Сумма индексации: 1 401,14 руб.")))
        << Doc(*b).toStdString();

    // a deleted month of the period, from the other tab, does the same
    a->RunCalc();
    ASSERT_FALSE(a->DocumentOutOfDate());
    FAnswer = QMessageBox::Yes;
    ASSERT_TRUE(b->DeleteIpcRow(RowOf(*b, 2020, 3)));
    EXPECT_TRUE(a->DocumentOutOfDate());
    EXPECT_TRUE(b->DocumentOutOfDate());
}

// The index table that cannot be written to the database is told with the
// database's reason; the Run still computes with the rows it read.
TEST_F(IndexingFrameTest, IndexTableWriteFailureIsToldWithItsReason)
{
    FDm->MainDB()->exec("CREATE TRIGGER ipc_frozen BEFORE UPDATE ON IPC BEGIN SELECT RAISE(ABORT, 'IPC is frozen'); "
                        "END");
    auto f = NewFrame();
    FMessages.clear();
    SetInputs(*f, "100000", "15.01.2020", "10.03.2020");
    f->RunCalc();
    ASSERT_EQ(FMessages.size(), 1) << FMessages.join(u'|').toStdString();
    EXPECT_TRUE(FMessages[0].startsWith(QStringLiteral("Не удалось записать таблицу индексов")))
        << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("IPC is frozen"))) << FMessages[0].toStdString();
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("728,47")));
}

// The local copy that cannot be written is told with the system's reason: a folder
// stands in its place (which fails for root too).
TEST_F(IndexingFrameTest, LocalCopyWriteFailureIsToldWithItsReason)
{
    const QString path = TFrame::IpcLocalPath();
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    struct RemoveFolder
    {
        QString path;
        ~RemoveFolder() { QDir(path).removeRecursively(); }
    } cleanup{path};
    // the system's words for it, in the language of the program's translations
    QSaveFile probe(path);
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    const QString reason = probe.errorString();
    ASSERT_FALSE(reason.isEmpty());
    auto f = NewFrame();
    const QString told = QStringLiteral("Не удалось сохранить копию таблицы индексов ") +
                         QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason;
    EXPECT_TRUE(FMessages.contains(told)) << FMessages.join(u'|').toStdString();
}
