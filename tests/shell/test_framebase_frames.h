/*
 * Provides test frames built on TCalcFrameBase, each configured through a TFrameSetup made by a
 * helper function. TTestCalcFrame places six inputs and the base's document view in ClientArea,
 * and routes every edit to MarkModified. It writes each input under its own key in WriteParams and
 * reads it back in ReadParams. Public counters (resetCount, extraReads) and switches (failWrite,
 * useUnknownVariable) let a test force the base's error paths and see which overrides ran.
 * TTestUploadFrame only passes its setup, and TestTemplateRtf supplies the RTF bytes for
 * kTestTemplate.
 */
#pragma once
// Small frames on the common base, for tests of the base and of the main window with it:
// a saving frame with one input of every stored form, and a frame with the states of the
// upload test (no handlers, states 1 to 6 only).

#include "frames/dailyfine/DailyFinePeriods.h"
#include "shell/APPFrameBase.h"
#include "richtext/RtfReport.h"
#include "shell/TDocumentView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tv;

namespace tvtest {

// Template name that RunCalc passes to BuildDocument.
inline const QString kTestTemplate = QStringLiteral("tplTestCalc.rtf");

// The objectName parameter lets a test create two saving frames that can be told apart, and every
// state in AllCalcProcTypes starts enabled.
inline TFrameSetup SavingSetup(const QString &objectName)
{
    TFrameSetup s;
    s.kind = 5;
    s.objectName = objectName;
    s.savesFiles = true;
    s.storesDocument = true;
    s.titleFormat = QStringLiteral("  Тестовый расчет%s");
    s.saveFileName = QStringLiteral("Тестовый расчет");
    s.handlers = {cptRun,       cptPrint, cptExportWord, cptPreview, cptCopyAsText,
                  cptCopyAsRtf, cptSave,  cptSaveAs,     cptOpen};
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = true;
    return s;
}

class TTestCalcFrame : public TCalcFrameBase
{
public:
    // Widgets are created before Defaults, which dereferences them. The signals are connected only
    // after Defaults, so setting the initial values does not call MarkModified.
    explicit TTestCalcFrame(QWidget *parent = nullptr, const QString &objectName = QStringLiteral("frameCalc_Test"))
        : TCalcFrameBase(SavingSetup(objectName), parent)
    {
        auto *lay = new QVBoxLayout(ClientArea());
        auto *form = new QFormLayout;
        edName = new QLineEdit(ClientArea());
        edAddress = new QLineEdit(ClientArea());
        edSum = new QDoubleSpinBox(ClientArea());
        // The wide range keeps large or negative sums from being clamped by the spin box. With the
        // default 0 to 99.99 range, a stored 150000.5 would read back as 99.99.
        edSum->setRange(-1e12, 1e12);
        edSum->setDecimals(2);
        cbMode = new QComboBox(ClientArea());
        cbMode->addItems({QStringLiteral("первый"), QStringLiteral("второй"), QStringLiteral("третий")});
        dtStart = new QDateEdit(ClientArea());
        chbLimit = new QCheckBox(ClientArea());
        form->addRow(QStringLiteral("Плательщик"), edName);
        form->addRow(QStringLiteral("Адрес"), edAddress);
        form->addRow(QStringLiteral("Сумма"), edSum);
        form->addRow(QStringLiteral("Режим"), cbMode);
        form->addRow(QStringLiteral("Дата"), dtStart);
        form->addRow(QStringLiteral("Ограничение"), chbLimit);
        lay->addLayout(form);
        // Stretch factor 1 gives the document view all height the form does not use.
        lay->addWidget(DocumentView(), 1);
        Defaults();
        connect(edName, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        connect(edAddress, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        connect(edSum, &QDoubleSpinBox::valueChanged, this, [this] { MarkModified(); });
        connect(cbMode, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
        connect(dtStart, &QDateEdit::dateChanged, this, [this] { MarkModified(); });
        connect(chbLimit, &QCheckBox::toggled, this, [this] { MarkModified(); });
    }

    void RunCalc() override
    {
        // When useUnknownVariable is set, clearVariables drops both values just set, so the
        // template's names are left without values.
        const bool built = BuildDocument(kTestTemplate, [this](tv::richtext::TRtfReport &r) {
            r.setVariable(QStringLiteral("Payer"), edName->text());
            r.setVariable(QStringLiteral("Sum"), edSum->value());
            if (useUnknownVariable)
                r.clearVariables();
        });
        if (!built)
            return;
        // The six output actions are enabled only after a successful build; cptSaveAs and cptOpen
        // are left as they are.
        for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave})
            SetCalcActionEnabled(op, true);
    }

    // Returns two entries whose first field is true, and Defaults copies them into periods.
    QList<tv::dailyfine::TExcludedPeriod> DefaultPeriods() const
    {
        return {{true, QDate(2020, 4, 3), QDate(2021, 1, 1)}, {true, QDate(2022, 3, 29), QDate(2022, 12, 31)}};
    }

    QLineEdit *edName = nullptr;
    QLineEdit *edAddress = nullptr;
    QDoubleSpinBox *edSum = nullptr;
    QComboBox *cbMode = nullptr;
    QDateEdit *dtStart = nullptr;
    QCheckBox *chbLimit = nullptr;
    // This field has no widget; it is stored only as encoded text under CALC_JSONPERIODS.
    QList<tv::dailyfine::TExcludedPeriod> periods;

    int resetCount = 0;
    int extraReads = 0;
    bool failWrite = false;
    bool useUnknownVariable = false;

protected:
    // Counts each call before restoring the defaults, so a test can check how often the base reset
    // the frame.
    void ResetParams() override
    {
        ++resetCount;
        Defaults();
    }

    // With failWrite set, the throw happens before any key is added, so p stays untouched. Each
    // input uses a different stored form: text, number, int, date and flag.
    void WriteParams(tv::TCalcParams &p) const override
    {
        if (failWrite)
            throw EAppError(QStringLiteral("сбой записи"));
        p.AddText(QStringLiteral("CALC_NAME"), edName->text());
        p.AddText(QStringLiteral("CALC_ADDRESS"), edAddress->text());
        p.AddNumber(QStringLiteral("CALC_SUM"), edSum->value());
        p.AddInt(QStringLiteral("CALC_MODE"), cbMode->currentIndex());
        p.AddDate(QStringLiteral("CALC_START"), dtStart->date());
        p.AddFlag(QStringLiteral("CALC_LIMIT"), chbLimit->isChecked());
        p.AddText(QStringLiteral("CALC_JSONPERIODS"), tv::dailyfine::EncodeExcludedPeriods(periods));
    }

    // The database is ignored; only the call count matters to the tests.
    void ReadExtra(SQLite::Database &) override { ++extraReads; }

    // Each read takes the widget's current value as its fallback, so a key missing from the file
    // leaves that input unchanged.
    void ReadParams(const tv::TCalcFileContent &f) override
    {
        edName->setText(ReadFileParam(QStringLiteral("CALC_NAME"), edName->text()));
        edAddress->setText(ReadFileParam(QStringLiteral("CALC_ADDRESS"), edAddress->text()));
        edSum->setValue(f.ReadNumber(QStringLiteral("CALC_SUM"), edSum->value()));
        cbMode->setCurrentIndex(int(f.ReadInt(QStringLiteral("CALC_MODE"), cbMode->currentIndex())));
        dtStart->setDate(f.ReadDate(QStringLiteral("CALC_START"), dtStart->date()));
        chbLimit->setChecked(f.ReadFlag(QStringLiteral("CALC_LIMIT"), chbLimit->isChecked()));
        // periods is replaced only when decoding yields a value; otherwise the previous list
        // stays.
        if (auto p = tv::dailyfine::DecodeExcludedPeriods(f.ReadFileParam(QStringLiteral("CALC_JSONPERIODS"))))
            periods = *p;
    }

private:
    // Called from the constructor and from ResetParams; it also clears the document view so no
    // earlier result remains.
    void Defaults()
    {
        edName->clear();
        edAddress->setText(QStringLiteral("г. Москва"));
        edSum->setValue(0);
        cbMode->setCurrentIndex(0);
        dtStart->setDate(QDate(2020, 1, 1));
        chbLimit->setChecked(false);
        periods = DefaultPeriods();
        DocumentView()->clearDocument();
    }
};

// The setup sets no handlers and uses caption rather than titleFormat. Six operations start
// disabled.
inline TFrameSetup UploadTestSetup()
{
    TFrameSetup s;
    s.kind = 3;
    s.objectName = QStringLiteral("frameCalc_TVUploadTest");
    s.caption = QStringLiteral("  Тест загрузки");
    for (TCalcProcType op : {cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        s.states[op] = false;
    return s;
}

class TTestUploadFrame : public TCalcFrameBase
{
public:
    explicit TTestUploadFrame(QWidget *parent = nullptr) : TCalcFrameBase(UploadTestSetup(), parent) {}
};

// A template with two variables, in the RTF source written \\Payer\\ and \\Sum\\.
inline QByteArray TestTemplateRtf(const char *extra = "")
{
    // Any extra text is inserted after the sentence and before the closing \par}, so a test can
    // add more content. The default empty string adds nothing.
    return QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
                      "Payer: \\\\Payer\\\\, sum: \\\\Sum\\\\.") +
           extra + "\\par}";
}

} // namespace tvtest
