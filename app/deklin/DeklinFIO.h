#pragma once

// The bridge to the declension library libDeklinUC.so. The library is loaded by
// its absolute path in the program's folder (never found through the search
// path), the first time it is needed; a failed load is tried again on the next
// call. Each function is looked up when called. Failures are EDeklinError with a
// Russian message for the user.

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace tv {

inline constexpr const char *DeklinLibName = "libDeklinUC.so";

class EDeklinError : public std::runtime_error
{
public:
    explicit EDeklinError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// The folder the library is loaded from: the program's folder unless set (tests).
QString DeklinLibFolder();
// Sets the folder (an empty one restores the program's folder) and frees a loaded library.
void SetDeklinLibFolder(const QString &folder);
// The library's full path.
QString DeklinLibPath();

// Loads the library when not loaded. Throws "Библиотека libDeklinUC.so не найдена."
// when there is no such file, "Не удалось загрузить библиотеку libDeklinUC.so: " and
// the loader's reason when it cannot be loaded, and names the fault when the
// dictionary the library was pointed at cannot be read (the library is not kept
// then). With update, reloads its exception dictionary; returns -1 when that
// failed, otherwise the (non-zero) handle value.
std::intptr_t LoadDeklinLib(bool update);
// Frees the library (at the end of the program, and in tests).
void FreeDeklinLib();

// The sex read from a patronymic: 1 male, 0 female, -1 not determined.
int DeklinGetSex(const QString &middleName);
// Reloads the library's exception dictionary; true when it was reloaded.
bool DeklinUpdateExceptions();
// A full name ("Иванов И.И.") in case 1..6; sex non-zero for male.
QString DeklinGetFIOFS(const QString &fullName, std::uint8_t sex, int caseNum);

// Throws the error of a non-zero result code of the library (nothing for 0).
void CheckDeklinResult(int code);

// The sex read from a Russian first name: 1 male, 0 female, -1 not determined.
int SexByFirstName(const QString &firstName);

} // namespace tv
