#pragma once
// Document templates: RTF files in the data folder's "Шаблоны". The program ships its
// templates as resources and puts each one there when it is missing; a file already
// there (perhaps edited by the user) is never replaced, unless it is byte for byte an
// earlier shipped version of that template: then it was never edited, and the current
// version takes its place.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tv {

// A template larger than this is refused unread (the shipped ones are a few kilobytes).
inline constexpr qint64 kMaxTemplateBytes = 32LL * 1024 * 1024;

// AppDataPath + "Шаблоны/".
QString TemplatesFolder();
// The path of a template by file name ("tplSimpleFineCalc.rtf").
QString TemplatePath(const QString &templateName);

// SHA-256 digests (lower-case hex) of shipped templates, by file name.
using TTemplateDigests = QHash<QString, QSet<QByteArray>>;

// The list built into the program (resources/template-digests.txt, written by
// scripts/template-digests.sh from the repository's history).
struct TShippedTemplateDigests
{
    QHash<QString, QByteArray> current; // the version shipped now
    TTemplateDigests earlier;           // every version before it
};
const TShippedTemplateDigests &ShippedTemplateDigests();

// Copies every file of sourceDir (default: the shipped templates) that targetDir
// (default: TemplatesFolder()) lacks, creating targetDir when needed, and puts it in
// place of a regular file there whose digest is one of earlier's for that name (default:
// ShippedTemplateDigests().earlier), through a new file renamed over it. Returns the
// names copied or replaced. The copies are writable by the user, so that they can be
// edited; a replaced file keeps its access rights.
// A template that cannot be put there is reported (ReportError) with the reason, once
// while the reason stays the same, and the reason is kept for TemplateMissingText.
// A replace that fails leaves the earlier copy and is reported the same way.
QStringList InstallTemplates(const QString &sourceDir = QString(), const QString &targetDir = QString(),
                             const TTemplateDigests *earlier = nullptr);

// What a Run says when the template is not in TemplatesFolder(): «Шаблон "name" не
// найден.», followed by why it could not be copied there when an install failed.
QString TemplateMissingText(const QString &templateName);
} // namespace tv
