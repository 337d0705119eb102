/*
 * Turns what the document-parse service sends back into plain TUploadPage values, and gives the
 * path helpers behind the frame's folder tree. OutcomePage chooses between ReplyPage, for a reply
 * that came, and FailurePage, for an exchange that brought no reply. ReplyPage builds on
 * FailurePage with an empty text, so the file line is set the same way on both pages. The folder
 * helpers work on their own, from path strings and the file system.
 */
#include "frames/tvupload/UploadPage.h"

#include "core/CalcError.h"
#include "services/CalcKinds.h"
#include "services/Texts.h"
#include "services/TypedFigures.h"

#include <QDir>
#include <QFileInfo>

namespace tv::tvupload {

bool IsSpreadsheetFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    // Upper-casing makes case irrelevant: "Book.XlsX" passes as well as "book.xlsx".
    const QString suffix = fi.suffix().toUpper();
    return suffix == QLatin1String("XLS") || suffix == QLatin1String("XLSX");
}

QString ExistingFolder(QString path)
{
    // Walks up one parent at a time, for example "/home/u/gone/sub" to "/home/u/gone" to
    // "/home/u"; a parent equal to the path itself means the root, where the walk stops.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    // Reached with an empty path or a root that is not a folder too, both of which fall back to
    // the home folder.
    return QFileInfo(path).isDir() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : QDir::homePath();
}

QList<QPair<QString, QString>> Breadcrumbs(const QString &folder)
{
    QString path = QDir::rootPath();
    QList<QPair<QString, QString>> crumbs = {{QStringLiteral("/"), path}};
    // For "/home/u" this yields ("/", "/"), ("home", "/home") and ("u", "/home/u"); repeated or
    // trailing slashes add no empty crumbs.
    for (const QString &p : QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir(path).filePath(p);
        crumbs.push_back({p, path});
    }
    return crumbs;
}

bool LoadedOnTheWay(const QString &pending, const QString &loadedDir)
{
    const QString loaded = QDir::cleanPath(loadedDir);
    // The added slash keeps "/home" from matching a pending "/homework"; a loaded "/" already ends
    // in one, so it matches every absolute pending path.
    return !pending.isEmpty() &&
           (pending == loaded ||
            pending.startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/')));
}

TUploadPage FailurePage(const QString &text, const QString &fileName)
{
    TUploadPage page;
    if (!fileName.isEmpty())
        page.file = QStringLiteral("Файл: «%1»").arg(fileName);
    page.error = text;
    // Only CR LF pairs are replaced; a lone CR is left as it came.
    page.error.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return page;
}

namespace {

// An accrual as it came, never rounded for display, and beside it what the housing
// penalties' import would refuse it for: "-500,00 — ...", "500,005 — ...".
QString AccrualText(Money amount)
{
    const QString text = MoneyFieldText(amount);
    // The amount is read back from its edit text with two decimals; a fault there is the reason
    // the import would give.
    const Typed<Money> typed = Money::readTyped(MoneyEditText(amount).toStdString(), 2);
    if (typed.value)
        return text;
    return text + QStringLiteral(" — расчет пеней не примет: ") + TypedFaultReason(typed.fault, 2);
}

TUploadPage ReplyPage(const QString &fileName, const TParseReply &reply, const QString &start)
{
    if (!reply.Ok()) {
        QString text = ParseFailureText(reply, start);
        // A failure the service does not explain still says that the file was not read.
        if (text.trimmed().isEmpty())
            text =
                reply.status.isEmpty()
                    ? QStringLiteral("Сервис не прочитал файл")
                    : QStringLiteral("Сервис не прочитал файл (статус ответа «%1»)").arg(ReceivedExcerpt(reply.status));
        return FailurePage(text, fileName);
    }
    const TParseData &data = *reply.data;
    // The footer's sum first: amounts beyond range fail the whole reply, not half a page.
    Money total;
    // A CalcError from the sum, such as one from amounts beyond range, turns the whole reply into
    // a failure page.
    try {
        for (const TParseDebt &d : data.debts)
            if (d.amount)
                total += *d.amount;
    } catch (const CalcError &e) {
        return FailurePage(ExceptionText(e), fileName);
    }
    // An empty failure text still sets the file line, and the error stays empty on a data page.
    TUploadPage page = FailurePage(QString(), fileName);
    page.data = true;
    page.organization = data.organization.value_or(QString());
    page.person = data.person.value_or(QString());
    page.period = data.period.value_or(QString());
    page.address = data.address.value_or(QString());
    page.startBalance = data.startBalance.value_or(QString());
    // a balance is money, written as the program writes money; any other text as it came
    if (data.startBalance)
        if (const std::optional<Money> balance = Money::parse(data.startBalance->trimmed().toStdString()))
            page.startBalance = MoneyFieldText(*balance);
    // payments are not shown
    for (const TParseDebt &d : data.debts)
        page.rows.push_back(
            {d.start ? DateText(*d.start) : QString(), d.amount ? AccrualText(*d.amount) : QString(), d.part});
    page.total = QStringLiteral("Всего: ") + MoneyFieldText(total);
    return page;
}

} // namespace

TUploadPage OutcomePage(const QString &fileName, const TParseOutcome &outcome, const QString &start)
{
    // Without a reply, the outcome's own error text is what the page shows.
    return outcome.reply ? ReplyPage(fileName, *outcome.reply, start) : FailurePage(outcome.error, fileName);
}

QString UploadWaitText(const QString &fileName)
{
    return QStringLiteral("Разбор файла «%1» сервисом разбора документов…").arg(fileName);
}

QString UploadCancelledText(const QString &fileName)
{
    return QStringLiteral("Разбор файла «%1» отменен.").arg(fileName);
}

} // namespace tv::tvupload
