#pragma once
// Version text of a file and comparison of version texts; reading a user's file that
// must be a plain file of bounded size; writing a file whole or not at all. Every reason
// these give is in Russian, the system's own included.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QtGlobal>

#include <optional>

struct stat;

namespace tv {

// The system's reason for errno err in Russian: Qt's translation where Qt has one and it
// is loaded, else our own words; never the English text inside a Russian message.
QString SystemErrorText(int err);

// Qt's translation of source in context, or russian when none is loaded.
QString QtTextInRussian(const char *context, const char *source, const QString &russian);

// Path of the running program file (empty when it cannot be found).
QString ProgramFilePath();

// The four version numbers of a file. ELF files carry no version resource:
// only the running program has one, set by the build. False for any other file.
bool VersionNumbersOf(const QString &fileName, int parts[4]);

// "9.2" when shortVersion, "9.2.0.0" otherwise; empty for a file without a version.
QString GetFileVersionStr(const QString &fileName, bool shortVersion);

// -1 when a is older than b, 1 when newer, 0 when equal. Parts are split at dots;
// a missing, empty or non-numeric part counts as 0.
int CompareVersions(const QString &a, const QString &b);

// The bytes of a regular file (links are followed) of at most maxBytes. A FIFO, device,
// socket or folder, a larger file or one that cannot be read gives nullopt, with the
// reason in Russian in *error; nothing here waits on a FIFO or reads a device. *read gets
// the file's status as it was opened (also when it is refused after opening).
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes, QString *error = nullptr,
                                          struct stat *read = nullptr);

// Copies the regular file source (links followed) to a new file dest, which must not be
// there. A source larger than maxBytes is refused before a byte is written, and one that
// grows past it meanwhile when it does; a refused or failed copy leaves no dest. The
// reason in Russian when it could not, else empty.
QString CopyFileBounded(const QString &source, const QString &dest, qint64 maxBytes);

// The file a path names after every symbolic link on the way (a chain, not only one
// link), as an absolute path; the path itself when it is no link. Throws EAppError for
// links that go round in a circle.
QString ResolveLinks(const QString &path);

// Gives the file at target (no link) the bytes of source: written and synced in a new
// file beside target, which then takes target's place (and access rights) by a rename.
// A crash on the way leaves target as it was. Throws EAppError with the reason.
void ReplaceFileContent(const QString &target, const QString &source);

// Puts bytes in place of the file at path: written beside it and swapped in, so that a
// failed write leaves the old file as it was. A write cut short (a full disk, a file size
// limit) fails too, with «файл записан не полностью: » and the system's reason. A link is
// followed to the file it names. The new file gets permissions when they are given, else
// those of the old file. The reason in Russian when it failed, else empty. *written gets
// the new file's status as it was written, before it took the place.
QString SaveFileBytes(const QString &path, const QByteArray &bytes,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                      struct stat *written = nullptr);
} // namespace tv
