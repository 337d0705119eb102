// The state-duty frame's behaviour: the handlers of its fields, the chains of
// updates between the pages, the result document and its stored inputs.

#include "frames/gsp/APPFrameCalc_Gsp.h"

#include "frames/gsp/GspPages.h"
#include "net/HttpClient.h"
#include "services/CalcKinds.h"
#include "services/FrameRegistry.h"
#include "services/Texts.h"
#include "shell/APPHelpers.h"
#include "shell/ResultView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>

#include <algorithm>

namespace tv::gsp {

using tv::Money;

namespace {

const QString kSection = QStringLiteral("frameCalc_Gsp");
const QString kZeroText = QStringLiteral("0");

// Other modifiers held together with Ctrl do not stop the match.
bool IsCtrlKey(QKeyEvent *e, Qt::Key key)
{
    return (e->modifiers() & Qt::ControlModifier) && e->key() == key;
}

bool IsPasteKey(QKeyEvent *e)
{
    // Both the Ctrl+V test and the platform's paste sequence are checked, so either binding counts
    // as paste.
    return IsCtrlKey(e, Qt::Key_V) || e->matches(QKeySequence::Paste);
}

bool IsCopyKey(QKeyEvent *e)
{
    return IsCtrlKey(e, Qt::Key_C) || e->matches(QKeySequence::Copy);
}

// A typed character the amount fields refuse.
bool IsRefusedChar(QKeyEvent *e)
{
    const QString text = e->text();
    // One refused character is enough to refuse the key press. An event with empty text, such as
    // an arrow key, is never refused, so moving through the field still works.
    for (QChar c : text)
        if (!tv::gsp::IsAcceptedAmountChar(c))
            return true;
    return false;
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// An exit in the user's sense: focus moved to another control of the program.
bool IsExit(QEvent *event)
{
    // Focus that goes to a popup, or away because the window was deactivated, is not treated as
    // leaving the field: opening a context menu or switching to another application runs no exit
    // handler.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

TFrameSetup GspSetup()
{
    TFrameSetup s;
    s.kind = TframeCalc_Gsp::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_Gsp::SavesFiles;
    s.storesDocument = false;
    s.titleFormat = QStringLiteral("  Расчет госпошлины%s");
    s.saveFileName = QStringLiteral("Расчет госпошлины");
    s.handlers = {cptSave, cptSaveAs};
    // Every operation ordered at or after cptSave in the enum starts enabled, and every one before
    // it starts disabled.
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = op >= cptSave;
    return s;
}

} // namespace

// ---- Construction ------------------------------------------------------------------

TframeCalc_Gsp::TframeCalc_Gsp(QWidget *parent) : TCalcFrameBase(GspSetup(), parent)
{
    // general court, first instance, legal entity, no reductions, sum 0
    GSPInputData = TGSPInputData();
    // BuildLayout creates every widget used below, so it must run before any setText.
    BuildLayout();
    LoadLinkSettings();

    // ZeroClaimDuty reads GSPInputData, so it takes the freshly reset options.
    const QString zeroDuty = ZeroClaimDuty();
    P2_StateDuty_i_Edit->setText(zeroDuty);
    P2_StateDuty_n_Edit->setText(kZeroText);
    for (TEdit *e : P2_Add_Edit)
        e->setText(kZeroText);
    // the results read as every computed amount does, to the kopeck
    P2_Total_Edit->setText(DutyAmountText(Money()));
    P3_Claim1_Edit->setText(kZeroText);
    P3_StateDuty1_Edit->setText(zeroDuty);
    P3_Claim2_Edit->setText(kZeroText);
    P3_StateDuty2_Edit->setText(zeroDuty);
    P3_Additional_Edit->setText(DutyAmountText(Money()));
    const QString noMoney = tv::MoneyText(Money());
    P4_Claim_Edit->setText(noMoney);
    SetDutyText(P4_StateDuty_Edit, zeroDuty);
    P4_Satisfied_Edit->setText(noMoney);
    P4_Denied_Edit->setText(noMoney);
    P4_ToPlaintiff_Edit->setText(noMoney);
    P4_ToDefendant_Edit->setText(noMoney);
    P1_MassCalc_Memo->clear();
    P1_MassResult_Memo->clear();

    // The connections are made last, so setting the starting texts above runs no handler and marks
    // nothing modified.
    WireEvents();
}

TframeCalc_Gsp::~TframeCalc_Gsp()
{
    // widgets going away must not run handlers any more
    for (QObject *o : findChildren<QObject *>()) {
        // Once the frame's own members are gone, a child destroyed later still emits signals and
        // events; cutting the filter and the connections first keeps them away from the frame.
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
}

// ---- Wiring ------------------------------------------------------------------------

QList<TEdit *> TframeCalc_Gsp::AuxEdits() const
{
    // Clicking one of these fields clears a zero in it (see the MouseButtonPress case of
    // eventFilter).
    return {P2_StateDuty_i_Edit, P2_StateDuty_n_Edit, P2_Add_Edit[0],     P2_Add_Edit[1],     P2_Add_Edit[2],
            P2_Add_Edit[3],      P2_Total_Edit,       P3_Claim1_Edit,     P3_StateDuty1_Edit, P3_Claim2_Edit,
            P3_StateDuty2_Edit,  P3_Additional_Edit,  P4_Claim_Edit,      P4_StateDuty_Edit,  P4_Satisfied_Edit,
            P4_Denied_Edit,      P4_ToPlaintiff_Edit, P4_ToDefendant_Edit};
}

QList<TEdit *> TframeCalc_Gsp::AllEdits() const
{
    // Every field in this list gets the frame's event filter in WireEvents.
    return QList<TEdit *>{P1_Claim_Edit, P1_StateDuty_Edit} + AuxEdits();
}

void TframeCalc_Gsp::WireEvents()
{
    // an option counts when it becomes checked, a check box at every change
    for (QRadioButton *radio :
         {P1_SOU_Radio, P1_AS_Radio, P1_FI_Radio, P1_AK_Radio, P1_NI_Radio, P1_KN_Radio, P1_UL_Radio, P1_FL_Radio})
        connect(radio, &QRadioButton::toggled, this, [this, handler = Safe([this] { P1_OptionsChanged(); })](bool on) {
            if (on)
                handler();
        });
    for (QCheckBox *box : {P1_CourtOrder_CheckBox, CorrectCourtOptionFor500, P1_ConsumerProtection_CheckBox})
        connect(box, &QCheckBox::toggled, this, Safe([this] { P1_OptionsChanged(); }));

    // changed is TEdit's own signal; textChanged, used further down, fires on every change of the
    // text, including a setText.
    connect(P1_Claim_Edit, &TEdit::changed, this, Safe([this] { P1_Claim_EditChange(); }));
    connect(P1_StateDuty_Edit, &TEdit::changed, this, Safe([this] { SyncClaimAndDuty(); }));
    connect(PageControl1, &QTabWidget::currentChanged, this, Safe([this] { PageControl1Change(); }));
    // the buttons beside pages 2 to 4 take the claim and duty of page 1
    connect(P2_Image1, &QToolButton::clicked, this,
            Safe([this] { P2_StateDuty_i_Edit->setText(P1_StateDuty_Edit->text()); }));
    // A field of page 1 that is empty or zero does not overwrite page 3.
    connect(P3_Image1, &QToolButton::clicked, this, Safe([this] {
                if (!tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text()))
                    P3_Claim1_Edit->setText(P1_Claim_Edit->text());
                if (!tv::gsp::IsEmptyOrZero(P1_StateDuty_Edit->text()))
                    P3_StateDuty1_Edit->setText(P1_StateDuty_Edit->text());
            }));
    connect(P4_Image1, &QToolButton::clicked, this, Safe([this] {
                if (!tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text()))
                    SetClaimText(P4_Claim_Edit, P1_Claim_Edit->text());
            }));

    for (TEdit *e :
         {P2_StateDuty_i_Edit, P2_StateDuty_n_Edit, P2_Add_Edit[0], P2_Add_Edit[1], P2_Add_Edit[2], P2_Add_Edit[3]})
        connect(e, &TEdit::changed, this, Safe([this] { P2_StateDuty_i_EditChange(); }));
    connect(P3_Claim1_Edit, &TEdit::changed, this, Safe([this] { P3_Claim1_EditChange(); }));
    connect(P3_Claim2_Edit, &TEdit::changed, this, Safe([this] { P3_Claim2_EditChange(); }));
    connect(P3_StateDuty1_Edit, &TEdit::changed, this, Safe([this] { P3_StateDuty1_EditChange(); }));
    connect(P3_StateDuty2_Edit, &TEdit::changed, this, Safe([this] { P3_StateDuty1_EditChange(); }));
    connect(P4_Claim_Edit, &TEdit::changed, this, Safe([this] { P4_Claim_EditChange(); }));
    connect(P4_StateDuty_Edit, &TEdit::changed, this, Safe([this] { P4_StateDuty_EditChange(); }));
    connect(P4_Denied_Edit, &TEdit::changed, this, Safe([this] { P4_StateDuty_EditChange(); }));
    connect(P4_Satisfied_Edit, &TEdit::changed, this, Safe([this] { P4_Satisfied_EditChange(); }));
    connect(P1_MassCalc_Memo, &QPlainTextEdit::textChanged, this, Safe([this] { P1_MassCalc_MemoChange(); }));

    // A fresh Safe wrapper is built for each click, capturing that click's url.
    connect(rv, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { Safe([this, url] { rvJump(url); })(); });

    // the two columns of the mass calculation move together, line for line
    connect(P1_MassCalc_Memo->verticalScrollBar(), &QScrollBar::valueChanged, P1_MassResult_Memo->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(P1_MassResult_Memo->verticalScrollBar(), &QScrollBar::valueChanged, P1_MassCalc_Memo->verticalScrollBar(),
            &QScrollBar::setValue);
    // The red frame and the tooltip follow every change of the text, whether typed or set by the
    // code.
    for (TEdit *e : AmountEdits())
        connect(e, &QLineEdit::textChanged, this, Safe([this, e] { ShowAmountState(e); }));

    // every stored input makes the calculation modified, also those of page 4,
    // whose distribution does not rebuild the result document
    for (TEdit *e : AmountEdits())
        connect(e, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             P1_CourtOrder_CheckBox, P1_ConsumerProtection_CheckBox, CorrectCourtOptionFor500, P1_SOU_Radio,
             P1_AS_Radio, P1_FI_Radio, P1_AK_Radio, P1_NI_Radio, P1_KN_Radio, P1_FL_Radio, P1_UL_Radio})
        connect(b, &QAbstractButton::toggled, this, [this] { MarkModified(); });
    connect(P1_MassCalc_Memo, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });

    // Every edit's key presses, clicks and focus changes pass through eventFilter below.
    for (TEdit *e : AllEdits())
        e->installEventFilter(this);
    P1_MassCalc_Memo->installEventFilter(this);
    P1_MassResult_Memo->installEventFilter(this);
}

bool TframeCalc_Gsp::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (watched == P1_MassCalc_Memo) {
            // A filter's return value decides whether the event is consumed: true swallows the
            // key.
            if (event->type() == QEvent::KeyPress)
                return P1_MassCalc_MemoKeyPress(static_cast<QKeyEvent *>(event));
            // Leaving the mass memo recalculates as well, as long as the focus really went to
            // another control.
            if (event->type() == QEvent::FocusOut && IsExit(event))
                P1_MassCalc_MemoChange();
            return false;
        }
        if (watched == P1_MassResult_Memo) {
            if (event->type() == QEvent::KeyPress)
                return P1_MassResult_MemoKeyPress(static_cast<QKeyEvent *>(event));
            return false;
        }
        auto *edit = qobject_cast<TEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        // Every filtered TEdit, not only the claim field, takes its paste, copy, decimal and
        // character rules from this one handler.
        case QEvent::KeyPress: return P1_Claim_EditKeyPress(edit, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
            if (edit == P1_Claim_Edit)
                P1_Claim_EditClick();
            else if (AuxEdits().contains(edit))
                P2_StateDuty_i_EditClick(edit);
            return false;
        case QEvent::FocusIn:
            // The text on entry is kept so that leaving can tell whether the claim changed.
            if (edit == P1_Claim_Edit)
                FClaimAtEntry = edit->text();
            else if (edit == P4_Claim_Edit || edit == P4_Satisfied_Edit)
                P4_AmountEditEnter(edit);
            return false;
        case QEvent::FocusOut:
            if (!IsExit(event))
                return false;
            if (edit == P1_Claim_Edit) {
                // leaving the claim as it was entered changes no other page
                if (edit->text() != FClaimAtEntry)
                    P1_Claim_EditExit();
                // The snapshot is renewed after leaving, so a later focus-out with the same text
                // copies nothing again.
                FClaimAtEntry = edit->text();
            } else if (edit == P2_StateDuty_i_Edit)
                P2_StateDuty_i_EditExit();
            else if (edit == P3_Claim1_Edit)
                P3_Claim1_EditExit();
            else if (edit == P4_Claim_Edit || edit == P4_Satisfied_Edit)
                P4_AmountEditExit(edit);
            else if (edit == P2_StateDuty_n_Edit || edit == P2_Total_Edit ||
                     std::find(P2_Add_Edit.begin(), P2_Add_Edit.end(), edit) != P2_Add_Edit.end())
                P2_StateDuty_n_EditExit(edit);
            return false;
        default: return false;
        }
    } catch (const std::exception &e) {
        // no exception may leave an event handler: the user is told, the event goes on
        ReportFailure(e);
        // false lets the event go on to the widget even after a failure.
        return false;
    }
}

// ---- Key filters -------------------------------------------------------------------

bool TframeCalc_Gsp::P1_Claim_EditKeyPress(TEdit *edit, QKeyEvent *e)
{
    if (IsPasteKey(e)) {
        // the whole text becomes the clipboard's; a read-only field takes nothing
        if (!edit->isReadOnly())
            edit->setText(ClipboardText());
        // The paste key is consumed even when the field is read-only, so the widget's own paste
        // never runs.
        return true;
    }
    if (IsCopyKey(e)) {
        QGuiApplication::clipboard()->setText(edit->text());
        return true;
    }
    if (IsDecimalKey(e)) {
        // A decimal key always ends as a comma: typing "12.5" gives "12,5".
        if (!edit->isReadOnly())
            edit->insert(QStringLiteral(","));
        return true;
    }
    // Any other key passes only when none of its characters is refused.
    return IsRefusedChar(e);
}

bool TframeCalc_Gsp::P1_MassCalc_MemoKeyPress(QKeyEvent *e)
{
    if (IsPasteKey(e)) {
        // A paste recalculates both the single claim and the mass list at once, without waiting
        // for focus to leave.
        P1_MassCalc_Memo->PasteFiltered();
        Recalculation();
        Mass_Recalculation();
        return true;
    }
    if (IsCopyKey(e)) {
        // Copy takes the memo's whole text, not only the selection.
        QGuiApplication::clipboard()->setText(P1_MassCalc_Memo->toPlainText());
        return true;
    }
    if (IsDecimalKey(e)) {
        P1_MassCalc_Memo->insertPlainText(QStringLiteral(","));
        return true;
    }
    return IsRefusedChar(e);
}

bool TframeCalc_Gsp::P1_MassResult_MemoKeyPress(QKeyEvent *e)
{
    if (IsPasteKey(e))
        return true; // computed duties are never replaced by pasted text
    if (IsCopyKey(e)) {
        QGuiApplication::clipboard()->setText(P1_MassResult_Memo->toPlainText());
        return true;
    }
    // Keys without text, such as arrows and Delete, pass through. Only typed characters that
    // amounts refuse are swallowed.
    return !e->text().isEmpty() && IsRefusedChar(e);
}

// ---- Helpers -----------------------------------------------------------------------

bool TframeCalc_Gsp::IsDecimalKey(QKeyEvent *e)
{
    // With Ctrl, Alt or Meta held the key is never a decimal key, so shortcuts keep working.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (e->text() == QLatin1String("."))
        return true;
    // the keypad's separator key, whichever character the layout gives it
    return (e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma) &&
           !e->text().isEmpty();
}

QList<TEdit *> TframeCalc_Gsp::AmountEdits() const
{
    // The order of this list pairs each field with the TGspField at the same position in
    // ShowAmountState, so both lists must change together.
    return {P1_Claim_Edit,  P2_StateDuty_n_Edit, P2_Add_Edit[0], P2_Add_Edit[1],    P2_Add_Edit[2], P2_Add_Edit[3],
            P3_Claim1_Edit, P3_Claim2_Edit,      P4_Claim_Edit,  P4_Satisfied_Edit, P4_Denied_Edit};
}

void TframeCalc_Gsp::ShowCourtOrderState(const TGspInputs &inputs)
{
    const std::optional<QString> problem = CourtOrderProblem(inputs, GSPInputData);
    const bool invalid = problem.has_value();
    const QString tip = problem.value_or(QString());
    // The style is rebuilt only when the state or the tooltip changed, so a keystroke that changes
    // neither leaves the widget alone.
    if (P1_CourtOrder_CheckBox->property("invalid").toBool() == invalid && P1_CourtOrder_CheckBox->toolTip() == tip)
        return;
    P1_CourtOrder_CheckBox->setProperty("invalid", invalid);
    P1_CourtOrder_CheckBox->setToolTip(tip);
    P1_CourtOrder_CheckBox->setStyleSheet(
        invalid ? QStringLiteral("QCheckBox { border: 2px solid #D00000; border-radius: 2px; padding: 1px; }")
                : QString());
}

void TframeCalc_Gsp::SetDutyText(TEdit *edit, const QString &text)
{
    const tv::gsp::TAmountCheck duty = tv::gsp::CheckAmount(text);
    // Text that is not an amount, or is blank, is shown as given. An amount is shown in page 4's
    // money form in P4_StateDuty_Edit and in the duty form everywhere else.
    if (!duty.ok() || text.trimmed().isEmpty()) {
        edit->setText(text);
        return;
    }
    edit->setText(edit == P4_StateDuty_Edit ? tv::MoneyText(*duty.value) : DutyAmountText(*duty.value));
}

void TframeCalc_Gsp::SetClaimText(TEdit *edit, const QString &text)
{
    // P4_Claim_Edit out of focus gets page 4's form. While it has focus it gets the short form,
    // matching what P4_AmountEditEnter puts there.
    if (edit == P4_Claim_Edit && !edit->hasFocus()) {
        edit->setText(Page4Text(text));
        return;
    }
    // a claim from page 4 goes to the other pages in their short form
    const tv::gsp::TAmountCheck claim = tv::gsp::CheckAmount(text);
    edit->setText(claim.ok() && !text.trimmed().isEmpty() ? tv::MoneyEditText(*claim.value) : text);
}

QString TframeCalc_Gsp::Page4Text(const QString &text)
{
    // a typed fraction of a kopeck stays as typed rather than shown rounded away
    const tv::gsp::TAmountCheck amount = tv::gsp::CheckAmount(text);
    // An amount that ends in a fraction of a kopeck, such as "100,005", stays as typed; "1000"
    // comes back in MoneyText's form.
    if (!amount.ok() || text.trimmed().isEmpty() || !amount.value->isWholeKopecks())
        return text;
    return tv::MoneyText(*amount.value);
}

QString TframeCalc_Gsp::StoredText(const QString &text)
{
    const tv::gsp::TAmountCheck amount = tv::gsp::CheckAmount(text);
    // The short form goes into the file; text that is not an amount is stored as typed.
    return amount.ok() && !text.trimmed().isEmpty() ? tv::MoneyEditText(*amount.value) : text;
}

void TframeCalc_Gsp::ReportFailure(const std::exception &e) const
{
    tv::ShowMsg(tv::ExceptionText(e), tv::TMsgKind::Error);
}

void TframeCalc_Gsp::ShowAmountState(TEdit *edit)
{
    const QList<TEdit *> edits = AmountEdits();
    static const TGspField fields[] = {TGspField::Claim,
                                       TGspField::NonPropertyDuty,
                                       TGspField::Add1,
                                       TGspField::Add2,
                                       TGspField::Add3,
                                       TGspField::Add4,
                                       TGspField::InitialClaim,
                                       TGspField::ChangedClaim,
                                       TGspField::DistributionClaim,
                                       TGspField::Satisfied,
                                       TGspField::Denied};
    static_assert(std::size(fields) == 11);
    const qsizetype at = edits.indexOf(edit);
    // Fields outside AmountEdits get no marking.
    if (at < 0 || at >= qsizetype(std::size(fields)))
        return;
    // Each check reads the full current Inputs, so one field's problem can depend on the options
    // and on the other fields.
    const std::optional<tv::gsp::TGspProblem> problem = FieldProblem(Inputs(), fields[at]);
    const bool invalid = problem.has_value();
    const QString tip = invalid ? problem->message : QString();
    if (edit->property("invalid").toBool() == invalid && edit->toolTip() == tip)
        return;
    edit->setProperty("invalid", invalid);
    edit->setToolTip(tip);
    edit->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #D00000; border-radius: 2px; }")
                                : QString());
}

void TframeCalc_Gsp::ShowMassState()
{
    const bool invalid = !FMassProblems.isEmpty();
    // Each problem of the mass list takes its own line of the tooltip.
    const QString tip = FMassProblems.join(QLatin1Char('\n'));
    if (P1_MassCalc_Memo->property("invalid").toBool() == invalid && P1_MassCalc_Memo->toolTip() == tip)
        return;
    P1_MassCalc_Memo->setProperty("invalid", invalid);
    P1_MassCalc_Memo->setToolTip(tip);
    P1_MassCalc_Memo->setStyleSheet(
        invalid ? QStringLiteral("QPlainTextEdit { border: 2px solid #D00000; border-radius: 2px; }") : QString());
}

tv::gsp::TGspField TframeCalc_Gsp::ActivePageClaimField() const
{
    // Index 1 (page 2) falls to the default case because page 2 has no claim field, so it is
    // checked against page 1's claim.
    switch (PageControl1->currentIndex()) {
    case 2: return TGspField::InitialClaim;
    case 3: return TGspField::DistributionClaim;
    default: return TGspField::Claim;
    }
}

QString TframeCalc_Gsp::ActivePageClaim() const
{
    switch (PageControl1->currentIndex()) {
    case 2: return P3_Claim1_Edit->text();
    case 3: return P4_Claim_Edit->text();
    default: return P1_Claim_Edit->text(); // page 2 sums the duty of this claim
    }
}

QString TframeCalc_Gsp::ZeroClaimDuty() const
{
    // This is the duty of an empty claim under the current options, which is the starting value of
    // the duty fields.
    return tv::gsp::DutyText(GSPInputData, QString());
}

void TframeCalc_Gsp::SetPayerEnabled(bool enabled)
{
    P1_FL_Radio->setEnabled(enabled);
    P1_UL_Radio->setEnabled(enabled);
}

void TframeCalc_Gsp::SetRadioFlag(QRadioButton *radio, bool checked)
{
    // Leaving a radio that is already in the wanted state emits no toggled signal, so no handler
    // runs.
    if (radio->isChecked() == checked)
        return;
    if (checked) {
        radio->setChecked(true);
        return;
    }
    // a stored "0" unchecks the option even when no other option of its group is checked
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

QString TframeCalc_Gsp::ActivePageDuty() const
{
    // Unlike the claim, page 2 has its own duty field, so index 1 has a case of its own here.
    switch (PageControl1->currentIndex()) {
    case 1: return P2_StateDuty_i_Edit->text();
    case 2: return P3_StateDuty1_Edit->text();
    case 3: return P4_StateDuty_Edit->text();
    default: return P1_StateDuty_Edit->text();
    }
}

// ---- Page 1 handlers ---------------------------------------------------------------

void TframeCalc_Gsp::P1_OptionsChanged()
{
    // The setChecked calls below emit toggled, which comes back here. The flag stops that second
    // pass, and QScopedValueRollback resets it even when an exception leaves.
    if (FInP1Options)
        return;
    const QScopedValueRollback<bool> guard(FInP1Options, true);
    // consumer protection has no effect in arbitration courts, the payer none at first instance
    if (P1_AS_Radio->isChecked())
        P1_ConsumerProtection_CheckBox->setChecked(false);
    P1_ConsumerProtection_CheckBox->setEnabled(!P1_AS_Radio->isChecked());
    SetPayerEnabled(!P1_FI_Radio->isChecked());
    if (!P1_CourtOrder_CheckBox->isChecked())
        CorrectCourtOptionFor500->setChecked(false);
    // The 500 option is usable only together with the court order, and is unchecked whenever the
    // court order is off.
    CorrectCourtOptionFor500->setEnabled(P1_CourtOrder_CheckBox->isChecked());
    // GSPInputData is rebuilt from the inputs before the recalculations, which read it.
    GSPInputData = RecordOf(Inputs(), GSPInputData);
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_Claim_EditChange()
{
    if (FInP1ClaimChange)
        return;
    const QScopedValueRollback<bool> guard(FInP1ClaimChange, true);
    // an emptied claim counts as 0 at once: the duty never stays that of the old claim
    Recalculation();
    Mass_Recalculation();
    // The new claim and duty are copied to the other pages' fields only after both recalculations
    // have produced the duty.
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P1_Claim_EditClick()
{
    // A click on an empty or zero claim clears both the claim and its duty, ready for typing.
    if (tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text())) {
        P1_Claim_Edit->clear();
        P1_StateDuty_Edit->clear();
    }
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_Claim_EditExit()
{
    const QString duty = P1_StateDuty_Edit->text();
    // An empty or zero duty or claim is not pushed on, so the other pages keep their own values.
    if (!tv::gsp::IsEmptyOrZero(duty))
        for (TEdit *e : {P2_StateDuty_i_Edit, P3_StateDuty1_Edit, P3_StateDuty2_Edit, P4_StateDuty_Edit})
            SetDutyText(e, duty);
    const QString claim = P1_Claim_Edit->text();
    if (!tv::gsp::IsEmptyOrZero(claim))
        for (TEdit *e : {P3_Claim1_Edit, P3_Claim2_Edit, P4_Claim_Edit})
            SetClaimText(e, claim);
}

void TframeCalc_Gsp::P1_MassCalc_MemoChange()
{
    if (FInMassMemo)
        return;
    const QScopedValueRollback<bool> guard(FInMassMemo, true);
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::PageControl1Change()
{
    // Opening a page recalculates only that page. Page 1 runs both the single-claim and the mass
    // calculations.
    switch (PageControl1->currentIndex()) {
    case 0:
        Recalculation();
        Mass_Recalculation();
        break;
    case 1: Summary_Recalculation(); break;
    case 2: Additional_Recalculation(); break;
    case 3: Distribution_Recalculation(); break;
    default: break;
    }
}

void TframeCalc_Gsp::Recalculation()
{
    if (FInRecalculation)
        return;
    const QScopedValueRollback<bool> guard(FInRecalculation, true);
    // PayerType is 0 when the legal-entity option is checked and 1 otherwise; it is set before
    // Inputs and the duty, which both use GSPInputData.
    GSPInputData.PayerType = P1_UL_Radio->isChecked() ? 0 : 1;
    const TGspInputs inputs = Inputs();
    ShowCourtOrderState(inputs);
    // a claim that is no amount, or a court order it cannot have, gets no figure
    const std::optional<Money> duty = SingleClaimDuty(inputs, GSPInputData);
    P1_StateDuty_Edit->setText(duty ? DutyAmountText(*duty) : QString());
    // The first claim of page 3 is recomputed too, so it follows option changes made on page 1.
    P3_StateDuty1_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim1_Edit->text()));
    // A claim that is no amount sets DebtSum to 0.
    GSPInputData.DebtSum = tv::gsp::AmountOrZero(P1_Claim_Edit->text());
    ShowResults();
}

void TframeCalc_Gsp::Mass_Recalculation()
{
    if (FInMassRecalculation)
        return;
    const QScopedValueRollback<bool> guard(FInMassRecalculation, true);
    const tv::gsp::TMassDuties results = tv::gsp::MassDutyLines(
        P1_MassCalc_Memo->Lines(), GSPInputData, P1_CourtOrder_CheckBox->isChecked(),
        CorrectCourtOptionFor500->isEnabled() && CorrectCourtOptionFor500->isChecked(), P1_MassResult_Memo->Lines());
    FMassProblems = results.problems;
    ShowMassState();
    const QString text = results.duties.join(QLatin1Char('\n'));
    // the memo's plain text shows the no-break spaces of the grouping as blanks
    if (P1_MassResult_Memo->toPlainText() != QString(text).replace(QChar(0x00A0), QLatin1Char(' ')))
        P1_MassResult_Memo->setPlainText(text);
    GSPInputData.DebtSum = tv::gsp::AmountOrZero(P1_Claim_Edit->text());
    ShowResults();
}

void TframeCalc_Gsp::SyncClaimAndDuty()
{
    if (FInSync)
        return;
    const QScopedValueRollback<bool> guard(FInSync, true);
    TEdit *claim = nullptr;
    TEdit *duty = nullptr;
    // The current page decides which fields are the source. Page 2 has no claim field, so from
    // page 2 only the duty is spread.
    switch (PageControl1->currentIndex()) {
    case 0:
        claim = P1_Claim_Edit;
        duty = P1_StateDuty_Edit;
        break;
    case 1: duty = P2_StateDuty_i_Edit; break;
    case 2:
        claim = P3_Claim1_Edit;
        duty = P3_StateDuty1_Edit;
        break;
    case 3:
        claim = P4_Claim_Edit;
        duty = P4_StateDuty_Edit;
        break;
    default: return;
    }
    if (claim) {
        const QString text = claim->text();
        // Each setText here fires that field's change handler, which calls SyncClaimAndDuty again;
        // FInSync makes those inner calls return at once.
        for (TEdit *e : {P1_Claim_Edit, P3_Claim1_Edit, P4_Claim_Edit})
            if (e != claim)
                SetClaimText(e, text);
    }
    if (duty) {
        const QString text = duty->text();
        for (TEdit *e : {P1_StateDuty_Edit, P2_StateDuty_i_Edit, P3_StateDuty1_Edit, P4_StateDuty_Edit})
            if (e != duty)
                SetDutyText(e, text);
    }
}

// ---- Pages 2 to 4 ------------------------------------------------------------------

void TframeCalc_Gsp::P2_StateDuty_i_EditClick(TEdit *edit)
{
    // "0,00" of page 4 is as much a zero as "0"
    if (edit->text() == kZeroText || edit->text() == tv::MoneyText(Money()))
        edit->clear();
}

void TframeCalc_Gsp::P4_AmountEditEnter(TEdit *edit)
{
    // typed over in the short form: the grouped form is for reading
    const tv::gsp::TAmountCheck amount = tv::gsp::CheckAmount(edit->text());
    // Example: a grouped amount in page 4's money form becomes its short form on entry, while
    // blank or invalid text is left alone.
    if (amount.ok() && !edit->text().trimmed().isEmpty())
        edit->setText(tv::MoneyEditText(*amount.value));
}

void TframeCalc_Gsp::P4_AmountEditExit(TEdit *edit)
{
    // On leaving, the field returns to page 4's money form when the amount is in whole kopecks.
    edit->setText(Page4Text(edit->text()));
}

void TframeCalc_Gsp::P2_StateDuty_i_EditExit()
{
    // An emptied duty on page 2 comes back as the duty of an empty claim, not as "0".
    if (P2_StateDuty_i_Edit->text().isEmpty())
        P2_StateDuty_i_Edit->setText(ZeroClaimDuty());
}

void TframeCalc_Gsp::P2_StateDuty_n_EditExit(TEdit *edit)
{
    if (edit->text().isEmpty())
        edit->setText(kZeroText);
}

void TframeCalc_Gsp::P2_StateDuty_i_EditChange()
{
    if (FInP2Change)
        return;
    const QScopedValueRollback<bool> guard(FInP2Change, true);
    // The total is summed first and the duty is synchronised afterwards.
    Summary_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::Summary_Recalculation()
{
    if (FInSummary)
        return;
    const QScopedValueRollback<bool> guard(FInSummary, true);
    QStringList texts{P2_StateDuty_i_Edit->text(), P2_StateDuty_n_Edit->text()};
    for (TEdit *e : P2_Add_Edit)
        texts << e->text();
    try {
        const bool allAmounts =
            std::all_of(texts.cbegin(), texts.cend(), [](const QString &t) { return tv::gsp::CheckAmount(t).ok(); });
        // a sum over a field that holds no amount is no figure
        P2_Total_Edit->setText(allAmounts ? DutyAmountText(tv::gsp::SummaryTotal(texts)) : QString());
    } catch (const tv::CalcError &) {
        // a total beyond the money range is no figure either; the fields stay as typed
        P2_Total_Edit->clear();
    }
    ShowResults();
}

void TframeCalc_Gsp::Additional_Recalculation()
{
    if (FInAdditional)
        return;
    const QScopedValueRollback<bool> guard(FInAdditional, true);
    // Either claim on page 3 that is no amount clears the difference and resets its label.
    if (!tv::gsp::CheckAmount(P3_Claim1_Edit->text()).ok() || !tv::gsp::CheckAmount(P3_Claim2_Edit->text()).ok()) {
        // no difference between claims that are not both amounts
        P3_Additional_Label->setText(QStringLiteral("К доплате / к возврату"));
        P3_Additional_Edit->clear();
    } else if (!P3_Claim1_Edit->text().isEmpty() && !P3_Claim2_Edit->text().isEmpty() &&
               !P3_StateDuty1_Edit->text().isEmpty() && !P3_StateDuty2_Edit->text().isEmpty()) {
        // The surcharge or refund is worked out from the two duties, not from the claims.
        const tv::gsp::TSurchargeRefund r = tv::gsp::SurchargeOrRefund(
            tv::gsp::AmountOrZero(P3_StateDuty1_Edit->text()), tv::gsp::AmountOrZero(P3_StateDuty2_Edit->text()));
        P3_Additional_Label->setText(r.label);
        P3_Additional_Edit->setText(DutyAmountText(r.amount));
    }
    ShowResults();
}

void TframeCalc_Gsp::P3_Claim1_EditChange()
{
    if (FInP3Claim1Change)
        return;
    const QScopedValueRollback<bool> guard(FInP3Claim1Change, true);
    // GSPInputData carries this claim's sum from here on, until another claim field writes over
    // it.
    GSPInputData.DebtSum = tv::gsp::AmountOrZero(P3_Claim1_Edit->text());
    P3_StateDuty1_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim1_Edit->text()));
    Additional_Recalculation();
    // Only the first claim of page 3 has counterparts on other pages, so the second claim below
    // does not synchronise.
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P3_Claim2_EditChange()
{
    if (FInP3Claim2Change)
        return;
    const QScopedValueRollback<bool> guard(FInP3Claim2Change, true);
    // The second claim also writes over DebtSum, so after this call it holds the changed claim.
    GSPInputData.DebtSum = tv::gsp::AmountOrZero(P3_Claim2_Edit->text());
    P3_StateDuty2_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim2_Edit->text()));
    Additional_Recalculation();
}

void TframeCalc_Gsp::P3_StateDuty1_EditChange()
{
    if (FInP3DutyChange)
        return;
    const QScopedValueRollback<bool> guard(FInP3DutyChange, true);
    Additional_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P3_Claim1_EditExit()
{
    if (!P3_Claim1_Edit->text().isEmpty() && !P3_Claim2_Edit->text().isEmpty() &&
        !P3_StateDuty1_Edit->text().isEmpty() && !P3_StateDuty2_Edit->text().isEmpty()) {
        const Money d1 = tv::gsp::AmountOrZero(P3_StateDuty1_Edit->text());
        const Money d2 = tv::gsp::AmountOrZero(P3_StateDuty2_Edit->text());
        // Equal duties leave the label and the difference as they were.
        if (d1 != d2) {
            const tv::gsp::TSurchargeRefund r = tv::gsp::SurchargeOrRefund(d1, d2);
            P3_Additional_Label->setText(r.label);
            P3_Additional_Edit->setText(DutyAmountText(r.amount));
        }
    }
    // The field gets "0" only after the comparison above, which needs every field non-empty.
    if (P3_Claim1_Edit->text().isEmpty())
        P3_Claim1_Edit->setText(kZeroText);
}

void TframeCalc_Gsp::Distribution_Recalculation()
{
    if (FInDistribution)
        return;
    const QScopedValueRollback<bool> guard(FInDistribution, true);
    const tv::gsp::TDistribution d =
        tv::gsp::DistributeDuty(P4_Claim_Edit->text(), P4_Satisfied_Edit->text(), P4_StateDuty_Edit->text());
    // A part the distribution does not produce leaves its field with the text it had.
    if (d.denied)
        P4_Denied_Edit->setText(*d.denied);
    if (d.toPlaintiff)
        P4_ToPlaintiff_Edit->setText(*d.toPlaintiff);
    if (d.toDefendant)
        P4_ToDefendant_Edit->setText(*d.toDefendant);
}

void TframeCalc_Gsp::P4_Claim_EditChange()
{
    if (FInP4ClaimChange)
        return;
    const QScopedValueRollback<bool> guard(FInP4ClaimChange, true);
    GSPInputData.DebtSum = tv::gsp::AmountOrZero(P4_Claim_Edit->text());
    SetDutyText(P4_StateDuty_Edit, tv::gsp::DutyText(GSPInputData, P4_Claim_Edit->text()));
    Distribution_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P4_StateDuty_EditChange()
{
    if (FInP4DutyChange)
        return;
    const QScopedValueRollback<bool> guard(FInP4DutyChange, true);
    Distribution_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P4_Satisfied_EditChange()
{
    if (FInP4SatisfiedChange)
        return;
    const QScopedValueRollback<bool> guard(FInP4SatisfiedChange, true);
    const QString text = P4_Satisfied_Edit->text();
    // The claim turns red when the satisfied amount exceeds it and white otherwise; an empty
    // satisfied amount leaves the colour as it was.
    if (!text.isEmpty()) {
        const bool above = tv::gsp::AmountOrZero(text) > tv::gsp::AmountOrZero(P4_Claim_Edit->text());
        QPalette p = P4_Claim_Edit->palette();
        p.setColor(QPalette::Base, above ? QColor(Qt::red) : QColor(Qt::white));
        P4_Claim_Edit->setPalette(p);
    }
    Distribution_Recalculation();
}

// ---- Document ----------------------------------------------------------------------

void TframeCalc_Gsp::ShowResults()
{
    // The guard stops a rebuild from starting inside another rebuild of the same document.
    if (FInShowResults)
        return;
    const QScopedValueRollback<bool> guard(FInShowResults, true);
    QTextCursor c = BeginResultView(rv->document(), QStringLiteral("Результаты расчета госпошлины"), 40);
    const QString claim = ActivePageClaim();
    QStringList problems;
    // The claim check follows the current page's claim field, so the problems shown match the
    // figures of that page.
    if (const std::optional<tv::gsp::TGspProblem> p = FieldProblem(Inputs(), ActivePageClaimField()))
        problems << p->message;
    if (const std::optional<QString> p = CourtOrderProblemFor(GSPInputData, claim))
        problems << *p;
    // the mass list stands on the first page, beside the single claim
    if (PageControl1->currentIndex() == 0)
        problems << FMassProblems;
    AppendResultLines(c, ResultReport(GSPInputData, claim, ActivePageDuty(), problems).split(QLatin1Char('\n')));
    AppendResultLines(c, {QString()});
    AppendResultHeading(c, QStringLiteral("Полезные ссылки"));
    const QTextCharFormat normal = ResultTextFormat();
    QTextCharFormat jump = normal;
    jump.setFontFamilies({QStringLiteral("Open Sans")});
    jump.setForeground(QColor(Qt::blue));
    jump.setFontUnderline(true);
    jump.setAnchor(true);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    // Links 1 to 10 are listed in order. Each anchor's href is its number, so a click passes, for
    // example, "3" to rvJump.
    for (int i = 1; i <= 10; ++i) {
        // a link without an address would be a caption that leads nowhere
        if (!IsWebAddress(QUrl(FLinkUrl[i], QUrl::StrictMode)))
            continue;
        c.insertBlock(left, normal);
        QTextCharFormat link = jump;
        link.setAnchorHref(QString::number(i));
        link.setToolTip(FLinkUrl[i]);
        c.insertText(FLinkCaption[i], link);
    }
    // Each rebuild of the document marks the calculation as modified.
    MarkModified();
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_Gsp::ResetParams()
{
    // The fields are cleared with their handlers still connected, so each change runs the same
    // recalculations as a user's edit.
    P1_Claim_Edit->clear();
    P1_CourtOrder_CheckBox->setChecked(false);
    P1_ConsumerProtection_CheckBox->setChecked(false);
    // Checking a radio unchecks the others of its group, so these three calls put each group back
    // to its first option.
    P1_SOU_Radio->setChecked(true);
    P1_FI_Radio->setChecked(true);
    P1_FL_Radio->setChecked(true);
    CorrectCourtOptionFor500->setChecked(false);
    P1_MassCalc_Memo->clear();
    P2_StateDuty_n_Edit->clear();
    for (TEdit *e : P2_Add_Edit)
        e->clear();
    for (TEdit *e : {P3_Claim1_Edit, P3_Claim2_Edit, P4_Claim_Edit, P4_Satisfied_Edit, P4_Denied_Edit})
        e->clear();
    rv->clear();
}

// ---- The inputs as a model --------------------------------------------------------

TGspInputs TframeCalc_Gsp::Inputs() const
{
    // Page 1 to 3 fields are stored as typed; only page 4's money fields go through StoredText.
    TGspInputs in;
    in.Claim = P1_Claim_Edit->text();
    in.CourtOrder = P1_CourtOrder_CheckBox->isChecked();
    in.ConsumerProtection = P1_ConsumerProtection_CheckBox->isChecked();
    in.CorrectCourtOptionFor500 = CorrectCourtOptionFor500->isChecked();
    in.GeneralCourt = P1_SOU_Radio->isChecked();
    in.ArbitrationCourt = P1_AS_Radio->isChecked();
    in.FirstInstance = P1_FI_Radio->isChecked();
    in.Appeal = P1_AK_Radio->isChecked();
    in.Cassation = P1_NI_Radio->isChecked();
    in.SupremeCourt = P1_KN_Radio->isChecked();
    in.NaturalPerson = P1_FL_Radio->isChecked();
    in.LegalEntity = P1_UL_Radio->isChecked();
    in.MassClaims = P1_MassCalc_Memo->toPlainText();
    in.NonPropertyDuty = P2_StateDuty_n_Edit->text();
    in.Add1 = P2_Add_Edit[0]->text();
    in.Add2 = P2_Add_Edit[1]->text();
    in.Add3 = P2_Add_Edit[2]->text();
    in.Add4 = P2_Add_Edit[3]->text();
    in.InitialClaim = P3_Claim1_Edit->text();
    in.ChangedClaim = P3_Claim2_Edit->text();
    // page 4 shows money to the kopeck; files keep the short form
    in.DistributionClaim = StoredText(P4_Claim_Edit->text());
    in.Satisfied = StoredText(P4_Satisfied_Edit->text());
    in.Denied = StoredText(P4_Denied_Edit->text());
    return in;
}

void TframeCalc_Gsp::ShowInputs(const TGspInputs &in)
{
    // in the order of the file's keys, as a load has always set them
    P1_Claim_Edit->setText(in.Claim);
    P1_CourtOrder_CheckBox->setChecked(in.CourtOrder);
    P1_ConsumerProtection_CheckBox->setChecked(in.ConsumerProtection);
    CorrectCourtOptionFor500->setChecked(in.CorrectCourtOptionFor500);
    SetRadioFlag(P1_SOU_Radio, in.GeneralCourt);
    SetRadioFlag(P1_AS_Radio, in.ArbitrationCourt);
    SetRadioFlag(P1_FI_Radio, in.FirstInstance);
    SetRadioFlag(P1_AK_Radio, in.Appeal);
    SetRadioFlag(P1_NI_Radio, in.Cassation);
    SetRadioFlag(P1_KN_Radio, in.SupremeCourt);
    SetRadioFlag(P1_FL_Radio, in.NaturalPerson);
    SetRadioFlag(P1_UL_Radio, in.LegalEntity);
    // The memo is set only when its text differs, so an equal load runs no textChanged handlers.
    if (in.MassClaims != P1_MassCalc_Memo->toPlainText())
        P1_MassCalc_Memo->setPlainText(in.MassClaims);
    P2_StateDuty_n_Edit->setText(in.NonPropertyDuty);
    P2_Add_Edit[0]->setText(in.Add1);
    P2_Add_Edit[1]->setText(in.Add2);
    P2_Add_Edit[2]->setText(in.Add3);
    P2_Add_Edit[3]->setText(in.Add4);
    P3_Claim1_Edit->setText(in.InitialClaim);
    P3_Claim2_Edit->setText(in.ChangedClaim);
    // Page 4's fields come back in page 4's money form, while the file keeps the short form.
    P4_Claim_Edit->setText(Page4Text(in.DistributionClaim));
    P4_Satisfied_Edit->setText(Page4Text(in.Satisfied));
    P4_Denied_Edit->setText(Page4Text(in.Denied));
}

void TframeCalc_Gsp::WriteParams(tv::TCalcParams &params) const
{
    // Saving goes through the same Inputs model that the field checks use.
    WriteInputs(Inputs(), params);
}

void TframeCalc_Gsp::ReadParams(const tv::TCalcFileContent &file)
{
    // a key missing from the file keeps the input as the reset left it
    ShowInputs(ReadInputs(file, Inputs()));
    // Page 1 is recalculated first because it sets GSPInputData from the loaded options; the
    // remaining pages follow in page order, so every page's figures match the loaded inputs
    // whichever page is open.
    Recalculation();
    Mass_Recalculation();
    SyncClaimAndDuty();
    Summary_Recalculation();
    Additional_Recalculation();
    Distribution_Recalculation();
}

TV_REGISTER_FRAME(TframeCalc_Gsp)
} // namespace tv::gsp
