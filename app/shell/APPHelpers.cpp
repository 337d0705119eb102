#include "shell/APPHelpers.h"

#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "services/UserMessages.h"
#include "net/HttpClient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace tv {

bool NoInternet = false;

namespace {

TMessageSink &Sink()
{
    static TMessageSink sink;
    return sink;
}

QString RussianButtonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("ОК");
    case QMessageBox::Yes: return QStringLiteral("Да");
    case QMessageBox::No: return QStringLiteral("Нет");
    case QMessageBox::Cancel: return QStringLiteral("Отмена");
    case QMessageBox::Abort: return QStringLiteral("Прервать");
    case QMessageBox::Retry: return QStringLiteral("Повторить");
    case QMessageBox::Ignore: return QStringLiteral("Пропустить");
    case QMessageBox::Close: return QStringLiteral("Закрыть");
    default: return QString();
    }
}

} // namespace

TMessageSink SetMessageSink(TMessageSink sink)
{
    TMessageSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

int MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
               QMessageBox::StandardButtons buttons, QWidget *parent)
{
    if (Sink())
        return Sink()(icon, caption, text, buttons);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, caption, text, buttons, parent);
    for (QAbstractButton *b : box.buttons()) {
        const QString ru = RussianButtonText(box.standardButton(b));
        if (!ru.isEmpty())
            b->setText(ru);
    }
    return box.exec();
}

int ShowMsg(const QString &text, std::uint8_t kind)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
    case 0: icon = QMessageBox::Warning; break;
    case 1: icon = QMessageBox::Critical; break;
    case 2: icon = QMessageBox::Information; break;
    case 3: icon = QMessageBox::Question; buttons = QMessageBox::Yes | QMessageBox::No; break;
    case 4:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    default: break;
    }
    return MessageBox(icon, AppTitle(), text, buttons);
}

void ShowServiceErrorsAsBoxes()
{
    SetErrorReporter([](const QString &text) { ShowMsg(text, 1); });
}

bool CheckInternet()
{
    bool online = false;
    const QString address = ServiceSetting(kInternetProbeUrl, QLatin1String(DefaultInternetProbeUrl));
    if (IsWebAddress(address)) {
        THttpClient client;
        client.SetConnectTimeout(InternetProbeConnectTimeoutMs);
        client.SetResponseTimeout(InternetProbeResponseTimeoutMs);
        client.SetTotalTimeout(InternetProbeConnectTimeoutMs + InternetProbeResponseTimeoutMs + 1000);
        // Any HTTP answer, whatever its status, means the network is there.
        const THttpResponse r = client.Get(QUrl(address));
        online = r.transportOk || r.status > 0;
    }
    NoInternet = !online;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
    return online;
}
} // namespace tv
