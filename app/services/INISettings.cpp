#include "services/INISettings.h"

#include "services/APPConfig.h"
#include "services/FILEHelper.h"
#include "services/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStringConverter>

#include <optional>

namespace tv {

namespace {

// The bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are А..я in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

QString FromCp1251(const QByteArray &data)
{
    QString out;
    out.reserve(data.size());
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += QChar(b);
        else if (b < 0xC0)
            out += QChar(kCp1251High[b - 0x80]);
        else
            out += QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return out;
}

// False when a character has no Windows-1251 byte.
bool ToCp1251(const QString &text, QByteArray &out)
{
    out.clear();
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u >= 0x0410 && u <= 0x044F) {
            out += char(0xC0 + (u - 0x0410));
        } else {
            int i = 0;
            while (i < 64 && kCp1251High[i] != u)
                ++i;
            if (i == 64)
                return false;
            out += char(0x80 + i);
        }
    }
    return true;
}

bool IsUtf8(const QByteArray &data)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(data);
    return !dec.hasError();
}

// How the file is written, so that a write keeps what the file was: a file in the
// Windows code page stays in it, and its Cyrillic values are never lost.
enum class TEncoding {
    Utf8,
    Utf8Bom,
    Utf16Bom,
    Cp1251
};

// The lines of the file, or nullopt with the reason when a file is there that cannot be
// read: such a file is kept as it is, never replaced by what a write alone would hold.
// A missing file has no lines.
std::optional<QStringList> ReadLines(const QString &file, TEncoding *encoding = nullptr, QString *error = nullptr)
{
    TEncoding enc = TEncoding::Utf8;
    QString text;
    // Only a plain file of settings size: a FIFO or a device put in its place is no settings file.
    QString why;
    if (const std::optional<QByteArray> read = ReadRegularFile(file, kMaxSettingsBytes, &why)) {
        const QByteArray &data = *read;
        if (data.startsWith("\xEF\xBB\xBF")) {
            enc = TEncoding::Utf8Bom;
            text = QString::fromUtf8(data.mid(3));
        } else if (data.startsWith("\xFF\xFE")) {
            enc = TEncoding::Utf16Bom;
            text = QStringDecoder(QStringDecoder::Utf16LE).decode(data.mid(2));
        } else if (IsUtf8(data)) {
            text = QString::fromUtf8(data);
        } else {
            enc = TEncoding::Cp1251;
            text = FromCp1251(data);
        }
    } else if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        // A link that leads nowhere counts as there: its file may be on a drive not mounted now.
        if (error) {
            // The reason names the path; the message names it already.
            const QString named = QDir::toNativeSeparators(file) + QStringLiteral(": ");
            *error = why.startsWith(named) ? why.mid(named.size()) : why;
        }
        return std::nullopt;
    }
    if (encoding)
        *encoding = enc;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray Encode(const QString &text, TEncoding enc)
{
    switch (enc) {
    case TEncoding::Utf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case TEncoding::Utf16Bom: return "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    case TEncoding::Cp1251: {
        QByteArray bytes;
        // A value the code page cannot hold turns the file into UTF-8 (read back as
        // such) rather than losing a character.
        return ToCp1251(text, bytes) ? bytes : text.toUtf8();
    }
    case TEncoding::Utf8: break;
    }
    return text.toUtf8();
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
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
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
    const bool needsQuotes =
        !v.isEmpty() &&
        (v.front().isSpace() || v.back().isSpace() ||
         ((v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.size() >= 2 && v.back() == v.front()));
    return needsQuotes ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

} // namespace

TINISettings::TINISettings(const QString &AIniFilePath) : FFile(AIniFilePath), FIniFilePath(AIniFilePath) {}

bool TINISettings::ReadRaw(const QString &ASection, const QString &AIdent, QString &value) const
{
    bool inSection = false;
    // A file that cannot be read gives the defaults.
    for (const QString &line : ReadLines(FFile).value_or(QStringList())) {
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

bool TINISettings::WriteRaw(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    // Without a data folder there is no settings file: the program says so when it starts.
    if (FFile.isEmpty())
        return false;
    TEncoding encoding = TEncoding::Utf8;
    QString unread;
    std::optional<QStringList> read = ReadLines(FFile, &encoding, &unread);
    if (!read)
        return WriteFailed(QStringLiteral("файл не прочитан — %1. Он оставлен без изменений, программа работает с "
                                          "настройками по умолчанию")
                               .arg(unread));
    QStringList &lines = *read;
    const QString entry = AIdent + QLatin1Char('=') + EncodeValue(AValue);

    int sectionStart = -1;  // index of the header line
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

    // Readable by its owner only: the file may hold a service token.
    const QString failed = SaveFileBytes(FFile, Encode(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), encoding),
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failed.isEmpty())
        return WriteFailed(failed);
    FFailureReported = false;
    return true;
}

bool TINISettings::WriteFailed(const QString &reason)
{
    // One message for a folder that refuses writes, not one per setting.
    if (!FFailureReported) {
        FFailureReported = true;
        ReportError(QStringLiteral("Не удалось сохранить настройки программы в файл %1: %2").arg(FFile, reason));
    }
    return false;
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

bool TINISettings::SetString(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    return WriteRaw(ASection, AIdent, AValue);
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

bool TINISettings::SetInteger(const QString &ASection, const QString &AIdent, int AValue)
{
    return WriteRaw(ASection, AIdent, QString::number(AValue));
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

bool TINISettings::SetBoolean(const QString &ASection, const QString &AIdent, bool AValue)
{
    return WriteRaw(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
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

bool TINISettings::SetDate(const QString &ASection, const QString &AIdent, const QDate &AValue)
{
    return WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("dd.MM.yyyy")));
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

bool TINISettings::SetTime(const QString &ASection, const QString &AIdent, const QTime &AValue)
{
    return WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("HH:mm:ss")));
}

QString ServiceSetting(const char *key, const QString &defaultValue)
{
    if (!AppSettings)
        return defaultValue;
    return AppSettings->GetString(QLatin1String(ServicesSection), QLatin1String(key), defaultValue).trimmed();
}
} // namespace tv
