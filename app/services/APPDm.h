#pragma once
// The data module: created first at start-up, kept for the whole run as tv::dm.
// It puts the interface into Russian, opens the application database (creating it
// when missing, upgrading it step by step when older than the program) and holds
// what the main window and the frames share.

#include "net/HttpClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTranslator;
namespace SQLite {
class Database;
}

namespace tv {

// Built-in table of calculation kinds (the selector lists them by group).
struct TCalcTypeRow
{
    int calc_type_id;
    QString calc_type_title;
    QString calc_type_desc;
    int calc_type_img_idx;
    int calc_type_group_id;
    QString calc_type_img_name;
};

// Built-in table of groups of kinds; the root has parent -1.
struct TCalcGroupRow
{
    int calc_group_id;
    QString calc_group_title;
    int calc_group_parent_id;
};

// Built-in table of service types of the housing penalties grids.
struct TSrvcTypeRow
{
    int id;
    QString name;
};

class Tdm : public QObject
{
    Q_OBJECT
public:
    // dbPath empty: tv::AppDataPath + "TarventoRidazu.db".
    explicit Tdm(QObject *parent = nullptr, const QString &dbPath = QString());
    ~Tdm() override;

    // The application database; null while it is not connected (after a failed upgrade).
    SQLite::Database *MainDB() const { return FMainDB.get(); }
    // The database file; empty after a failed upgrade.
    QString MainDBPath() const { return FMainDBPath; }

    // VALUE of the APP_DATA row named AParam; ADefault when there is not exactly one
    // such row or the query fails. A null AParam matches every row.
    QString GetFileParam(const QString &AParam, const QString &ADefault) const;

    // Runs the upgrade steps between the two versions on MainDB; false when a step
    // failed (that step is rolled back; later steps are still attempted). Each failed
    // step adds a line with its version and SQLite's message to *failures.
    bool UpgradeAppDb(const QString &fromVersion, const QString &toVersion, QString *failures = nullptr);

    // Disconnects MainDB and puts the backup's content in place of target and, when that
    // worked, reconnects. A link stays a link: the file it leads to gets the content,
    // written beside that file and renamed over it, so that a crash on the way leaves
    // either the old file or the restored one. False with the reason otherwise.
    bool RestoreDbFile(const QString &backup, const QString &target, QString *reason = nullptr);

    // The HTTP client the data module owns (headers are set per request, never left on it).
    THttpClient &httpClient() { return FHttpClient; }

    static const QList<TCalcTypeRow> &CalcTypes();
    static const QList<TCalcGroupRow> &CalcGroups();
    static const QList<TSrvcTypeRow> &SrvcTypes();

    // The steps in the order they run, and the text of the failure message.
    static const QStringList &UpgradeSteps();
    // The version the program brings its database to: that of its last step. It runs
    // ahead of the program's version when a step only adds built-in rows ("9.2.1":
    // the price indices published after October 2022).
    static QString DbVersion();
    // The message of a failed upgrade; failures (SQLite's messages) follow its first line.
    static QString UpgradeFailureText(const QString &stored, const QString &program,
                                      const QString &failures = QString());

private:
    void DataModuleCreate(const QString &dbPath);
    // False with the reason when the file cannot be opened.
    bool Connect(const QString &path, QString *reason = nullptr);
    void Disconnect();
    // True when the connected file is no database of ours (unreadable, damaged, no table).
    bool IsDamaged() const;
    // Renames the file to <name>_damaged_<time>.<ext> beside it; its path, or empty.
    static QString MoveDamagedAside(const QString &path, QString *reason);
    void InstallTranslations();

    std::unique_ptr<SQLite::Database> FMainDB;
    QString FMainDBPath;
    THttpClient FHttpClient;
    QList<QTranslator *> FTranslators;
};

// The data module of the running program (null before it is created).
extern Tdm *dm;

// Copies the file beside itself as <name>_yyyy-MM-dd_HH-mm-ss<.ext>, replacing a file
// of that name. Returns the copy's path, or an empty string (with the reason in *reason)
// when the copy failed.
QString BackupDbFile(const QString &path, QString *reason = nullptr);
} // namespace tv
