#pragma once
// Typed access to the settings file (an INI file: [section] lines and key=value lines).
// Every write goes to the file at once. The file is read once and again only when it
// changed (another program may write it): its device, inode, size and the times of its
// last change tell. Section and key names match without regard to case, as INI files
// always did.
// A write that cannot open or commit the file is reported (ReportError) with the reason,
// once until a write succeeds again, and the setters then answer false. A file that is
// there but cannot be read (too large, no plain file, a link to nothing, not valid in the
// encoding its byte-order mark names) gives the defaults and is never written: a write of
// one key would replace all the others, or change the characters it could not read.

#include <QDate>
#include <QMutex>
#include <QString>
#include <QTime>

#include <memory>

namespace tv {

// Far above any settings file this program writes; a larger file is not read.
inline constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

class TINISettings
{
public:
    explicit TINISettings(const QString &AIniFilePath);
    ~TINISettings();
    TINISettings(const TINISettings &) = delete;
    TINISettings &operator=(const TINISettings &) = delete;

    QString IniFilePath() const { return FIniFilePath; }
    // Changes only the property; the object keeps the file it was created on.
    void SetIniFilePath(const QString &path) { FIniFilePath = path; }

    QString GetString(const QString &ASection, const QString &AIdent, const QString &ADefault) const;
    bool SetString(const QString &ASection, const QString &AIdent, const QString &AValue);

    int GetInteger(const QString &ASection, const QString &AIdent, int ADefault) const;
    bool SetInteger(const QString &ASection, const QString &AIdent, int AValue);

    bool GetBoolean(const QString &ASection, const QString &AIdent, bool ADefault) const;
    bool SetBoolean(const QString &ASection, const QString &AIdent, bool AValue);

    // Dates are kept as dd.MM.yyyy, times as HH:mm:ss.
    QDate GetDate(const QString &ASection, const QString &AIdent, const QDate &ADefault) const;
    bool SetDate(const QString &ASection, const QString &AIdent, const QDate &AValue);

    QTime GetTime(const QString &ASection, const QString &AIdent, const QTime &ADefault) const;
    bool SetTime(const QString &ASection, const QString &AIdent, const QTime &AValue);

    // True when the key is present (even with an empty value).
    bool ValueExists(const QString &ASection, const QString &AIdent) const;

    // How many times the file's content has been read.
    qint64 FileReads() const;

    struct TFileState;

private:
    bool ReadRaw(const QString &ASection, const QString &AIdent, QString &value) const;
    bool WriteRaw(const QString &ASection, const QString &AIdent, const QString &AValue);
    // The write under FLock: why it failed, or empty.
    QString WriteLocked(const QString &ASection, const QString &AIdent, const QString &AValue);
    // The file as it is now: read again only when it changed. Called under FLock.
    TFileState &State() const;

    QString FFile;        // the file actually read and written
    QString FIniFilePath; // the property
    bool FFailureReported = false;
    mutable QMutex FLock;
    mutable std::unique_ptr<TFileState> FState;
    mutable qint64 FReads = 0;
};

// Section of the web service addresses. An empty address means "not configured",
// which callers report like a missing connection. The token is never logged or shown.
inline constexpr const char *ServicesSection = "Services";
inline constexpr const char *kInternetProbeUrl = "InternetProbeUrl";   // internet check
inline constexpr const char *kKeyRateUrl = "KeyRateUrl";               // central bank's key-rate page
inline constexpr const char *kCourtLookupUrl = "CourtLookupUrl";       // court look-up service
inline constexpr const char *kPenaltyServiceUrl = "PenaltyServiceUrl"; // housing-penalty calculation
inline constexpr const char *kParseServiceUrl = "ParseServiceUrl";     // document-parse service
inline constexpr const char *kParseServiceToken = "ParseServiceToken"; // its access token

// Plain-HTTP root page of a public site that answers quickly.
inline constexpr const char *DefaultInternetProbeUrl = "http://ya.ru/";

// The address stored under key in [Services], trimmed; defaultValue when the key is missing.
QString ServiceSetting(const char *key, const QString &defaultValue = QString());
} // namespace tv
