#pragma once
// Version text of a file and comparison of version texts.

#include <QString>

namespace tv {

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
} // namespace tv
