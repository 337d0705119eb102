#pragma once
// What the whole program shares about calculation kinds and operations: their numbers,
// the kinds' identifiers, the application's error type and the version helpers.

#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace tv {

// The nine operations a frame may offer. The numbers index the main window's
// commands and every frame's table of operation states.
enum TCalcProcType : std::uint8_t {
    cptRun = 1,
    cptPrint = 2,
    cptExportWord = 3,
    cptPreview = 4,
    cptCopyAsText = 5,
    cptCopyAsRtf = 6,
    cptSave = 7,
    cptSaveAs = 8,
    cptOpen = 9,
};

inline constexpr std::array<TCalcProcType, 9> AllCalcProcTypes = {
    cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave, cptSaveAs, cptOpen};

// Failures inside the application are exceptions carrying the message text.
class EAppError : public std::runtime_error
{
public:
    explicit EAppError(const QString &message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// What an exception says to the user. Every exception of ours carries its text as
// UTF-8 in what(), so one catch of std::exception serves them all.
inline QString ExceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Fixed identifiers of the six calculation kinds, indexed 1 to 6 (index 0 is empty).
// Written as CALC_GUID into calculation files.
inline constexpr std::array<const char *, 7> CalcTypeGUIDs = {
    "",
    "{0D545592-9B23-4344-9593-2A4AC6C1A1C6}", // 1 late-delivery penalty
    "{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}", // 2 state duty
    "{10AB541C-0265-4D58-A743-99FBB769520F}", // 3 spreadsheet upload test
    "{D0BFCEB2-3807-45E4-BBB4-A33C837F4572}", // 4 housing and utility penalties
    "{6596DA4B-69A1-46DF-950C-4F47AC93B617}", // 5 indexation of awarded sums
    "{48F782DC-9FB2-4395-BBCB-1DE91A49475C}", // 6 distribution of court expenses
};

// The kind (1 to 6) whose identifier equals guid exactly; 0 when none does.
int CalcTypeByGUID(const QString &guid);

// A new random GUID, braced and upper case: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
QString NewGUIDString();

// Version of a file: only the program's own file carries one (set by the build).
// Throws EAppError "Can't get file version information for <file>" otherwise.
void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build);

// "major.minor" of the running program; empty when its file cannot be found.
QString GetAppVersion();

// Creates the application database at path from the embedded schema script, creating
// missing parent folders. It is built beside path and replaces any file there in one step:
// a failure leaves that file as it was. Throws EAppError with the reason in Russian.
void ExtractDbTemplate(const QString &path);
} // namespace tv
