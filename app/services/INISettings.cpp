#include "services/INISettings.h"

#include "services/APPConfig.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace tv {

namespace {

QStringList ReadLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString text = QString::fromUtf8(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" -> name; anything else -> null string.
QString SectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool IsComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Splits "key=value"; false for lines without "=".
bool KeyValueOf(const QString &line, QString &key, QString &value)
{
    if (IsComment(line))
        return false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    // A value in matching quotes is read without them, as the profile functions did.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks would split the entry; surrounding blanks and quotes would be lost on reading.
QString EncodeValue(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool needsQuotes = !v.isEmpty()
        && (v.front().isSpace() || v.back().isSpace()
            || ((v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
                && v.size() >= 2 && v.back() == v.front()));
    return needsQuotes ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

} // namespace

TINISettings::TINISettings(const QString &AIniFilePath)
    : FFile(AIniFilePath), FIniFilePath(AIniFilePath)
{
}

bool TINISettings::ReadRaw(const QString &ASection, const QString &AIdent, QString &value) const
{
    bool inSection = false;
    for (const QString &line : ReadLines(FFile)) {
        const QString sec = SectionOf(line);
        if (!sec.isNull()) {
            inSection = SameName(sec, ASection);
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (KeyValueOf(line, k, v) && SameName(k, AIdent)) {
            value = v;
            return true;
        }
    }
    return false;
}

void TINISettings::WriteRaw(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    QStringList lines = ReadLines(FFile);
    const QString entry = AIdent + QLatin1Char('=') + EncodeValue(AValue);

    int sectionStart = -1; // index of the header line
    int lastInSection = -1; // last non-blank line of that section
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString sec = SectionOf(lines[i]);
        if (!sec.isNull()) {
            if (sectionStart >= 0)
                break; // the section ended
            if (SameName(sec, ASection))
                sectionStart = lastInSection = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k, v;
        if (KeyValueOf(lines[i], k, v) && SameName(k, AIdent)) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + ASection + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    // Written beside the old file and swapped in, readable by its owner only:
    // the file may hold a service token. A failed write leaves the old file as it was.
    QSaveFile out(FFile);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.commit();
}

bool TINISettings::ValueExists(const QString &ASection, const QString &AIdent) const
{
    QString v;
    return ReadRaw(ASection, AIdent, v);
}

QString TINISettings::GetString(const QString &ASection, const QString &AIdent, const QString &ADefault) const
{
    QString v;
    return ReadRaw(ASection, AIdent, v) ? v : ADefault;
}

void TINISettings::SetString(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    WriteRaw(ASection, AIdent, AValue);
}

int TINISettings::GetInteger(const QString &ASection, const QString &AIdent, int ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    bool ok = false;
    int n = 0;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : ADefault;
}

void TINISettings::SetInteger(const QString &ASection, const QString &AIdent, int AValue)
{
    WriteRaw(ASection, AIdent, QString::number(AValue));
}

bool TINISettings::GetBoolean(const QString &ASection, const QString &AIdent, bool ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? n != 0 : ADefault;
}

void TINISettings::SetBoolean(const QString &ASection, const QString &AIdent, bool AValue)
{
    WriteRaw(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QDate TINISettings::GetDate(const QString &ASection, const QString &AIdent, const QDate &ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("d.M.yyyy"));
    return d.isValid() ? d : ADefault;
}

void TINISettings::SetDate(const QString &ASection, const QString &AIdent, const QDate &AValue)
{
    WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("dd.MM.yyyy")));
}

QTime TINISettings::GetTime(const QString &ASection, const QString &AIdent, const QTime &ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    for (const char *fmt : {"HH:mm:ss", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(v, QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    return ADefault;
}

void TINISettings::SetTime(const QString &ASection, const QString &AIdent, const QTime &AValue)
{
    WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("HH:mm:ss")));
}

QString ServiceSetting(const char *key, const QString &defaultValue)
{
    if (!AppSettings)
        return defaultValue;
    return AppSettings->GetString(QLatin1String(ServicesSection), QLatin1String(key), defaultValue).trimmed();
}
} // namespace tv
