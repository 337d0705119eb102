#pragma once
// Document templates: RTF files in the data folder's "Шаблоны". The program ships its
// templates as resources and puts each one there when it is missing; a file already
// there (perhaps edited by the user) is never replaced.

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

// Copies every file of sourceDir (default: the shipped templates) that targetDir
// (default: TemplatesFolder()) lacks, creating targetDir when needed. Returns the names
// copied. The copies are writable by the user, so that they can be edited.
// A template that cannot be put there is reported (ReportError) with the reason, once
// while the reason stays the same, and the reason is kept for TemplateMissingText.
QStringList InstallTemplates(const QString &sourceDir = QString(), const QString &targetDir = QString());

// What a Run says when the template is not in TemplatesFolder(): «Шаблон "name" не
// найден.», followed by why it could not be copied there when an install failed.
QString TemplateMissingText(const QString &templateName);
} // namespace tv
