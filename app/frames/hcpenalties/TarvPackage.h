#pragma once
// Package files ("*.tarv"): ZIP archives whose entry "data.json" lists debtors with
// the parameters, accruals and payments of a housing-penalty calculation.

#include "frames/hcpenalties/HCPenaltiesData.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

namespace tv::hcpenalties {

// The largest "data.json" read (its size is checked before reading).
inline constexpr std::uint64_t kMaxPackageData = 64ull * 1024 * 1024;

// What a package may hold, by what it means: records of premises (a debtor has one
// per premise), rows of accruals and payments per record and in all. Far above a real
// export of a whole housing company, far below what would exhaust the program.
inline constexpr std::size_t kMaxPackageRecords = 100'000;
inline constexpr std::size_t kMaxPackageRowsPerList = kMaxPremiseRows;
inline constexpr std::size_t kMaxPackageRows = 2'000'000;
inline constexpr std::size_t kMaxPackageMembers = 100; // members of one record or row

// Why a package cannot be read.
enum class TTarvFailure {
    NotFound,
    NotZip,
    NoData,
    TooLarge,
    Damaged,
    NotJson,
    TooComplex,
    NotArray
};

class TTarvError : public THCError
{
public:
    TTarvError(TTarvFailure failure, const QString &message) : THCError(message), FFailure(failure) {}
    TTarvFailure Failure() const { return FFailure; }

private:
    TTarvFailure FFailure;
};

// The JSON array of "data.json". Throws TTarvError saying what is wrong.
nlohmann::json ReadTarvPackage(const QString &path, std::uint64_t maxSize = kMaxPackageData);

// One listed debtor (values trimmed; control characters replaced as in every text the
// service gives).
struct TTarvDebtor
{
    QString name;
    QString account;
    QString address;
    bool operator==(const TTarvDebtor &) const = default;
};

// The debtors: every object element with both "name" and "debtor_account", in order,
// each account once (its first element).
QList<TTarvDebtor> TarvDebtors(const nlohmann::json &array);

// What the import of one debtor makes: the parameters (from the debtor's first
// element, over defaults, the special rate always on) and one premise per element
// of the account with the element's own name (the debtor's when it has none; numbered
// when an earlier premise has it), its own address and its rows.
struct TTarvImport
{
    TCalcParamsData params;
    QList<TPremise> premises;
    // The premises whose own elements state other parameters than the first element's
    // (or parameters that do not read): they are calculated with the first's all the
    // same, and the user is told. A parameter an element does not state is no other.
    QStringList otherParams;
};

// Reads everything of the debtor before anything is changed. The account is compared
// trimmed. A debtor with more than kMaxPremises records is refused before any is read.
// Throws THCError naming the element and key of a value of the wrong type, a date or
// amount that does not read, a row the tables refuse (a negative sum), a negative rate
// or an item index out of its list; and naming the bound for premises that a
// calculation file cannot keep (a text too long, too many rows).
TTarvImport ImportTarvDebtor(const nlohmann::json &array, const TTarvDebtor &debtor, const TCalcParamsData &defaults);

// The notice after an import whose premises took the first element's parameters
// (names of TTarvImport::otherParams); empty when there are none.
QString OtherParamsNotice(const QStringList &premises);

} // namespace tv::hcpenalties
