#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

namespace tv::richtext {

// A template that cannot be filled; the message names the cause (for example
// the unknown keyword) and is meant for the user.
class TReportError : public std::runtime_error
{
public:
    explicit TReportError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// A table handed to a template: named fields and rows of display texts.
struct TReportDataset
{
    QString name;
    QStringList fields;
    QVector<QStringList> rows; // one text per field, in the order of fields

    void addRow(const QStringList &values) { rows.push_back(values); }
};

// Fills RTF templates. Keywords stand between backslashes in the visible text:
//   \Name\            a variable
//   \dataset:field\   a field of the current row of a dataset
//   \SCAN(dataset)\ ... \ENDSCAN\   repeated once per row of the dataset
// A paragraph or table row holding nothing but SCAN or ENDSCAN is dropped.
// Names are matched without regard to letter case.
class TRtfReport
{
public:
    void clearVariables();
    void setVariable(const QString &name, const QString &text);
    void setVariable(const QString &name, double number); // written with a decimal comma
    void clearDatasets();
    void addDataset(const TReportDataset &dataset);

    // Template RTF in, document RTF out. Throws TReportError (also for a
    // template that is not readable RTF).
    QByteArray execute(const QByteArray &templateRtf) const;
    // The same for a template file; an unreadable file is a TReportError too.
    QByteArray executeFile(const QString &templatePath) const;

    // General number format: up to 15 significant digits, decimal comma.
    static QString formatNumber(double value);
    // Text as RTF: backslash and braces escaped, non-ASCII as \uN followed by
    // ucFallback question marks, line breaks as \par, tabs as \tab.
    static QByteArray escapeText(const QString &text, int ucFallback = 1);

private:
    struct Variable
    {
        QString name;
        QString key;
        QString value;
    };
    QVector<Variable> FVariables;
    QVector<TReportDataset> FDatasets;

    friend class ReportRun;
};

} // namespace tv::richtext
