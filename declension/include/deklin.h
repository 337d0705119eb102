/* DeklinUC: declension of Russian full names, posts and numerals.
 *
 * Text arguments are zero-terminated UTF-16; a null pointer reads as empty.
 * Case numbers: 1 nominative, 2 genitive, 3 dative, 4 accusative,
 * 5 instrumental, 6 prepositional. Flag bytes: any non-zero value is true;
 * a sex byte is non-zero for male, zero for female.
 *
 * Buffer protocol of every function returning a text result (Dest, DestLen):
 * on entry *DestLen is the capacity of Dest in UTF-16 units. The whole buffer
 * is zero-filled, then at most that many units of the result are copied and
 * *DestLen receives the number stored (the terminator not counted). A
 * terminating zero follows only when the result is shorter than the capacity:
 * a result exactly as long as the buffer fills it without a terminator and
 * still returns 0. Nothing is ever written past the capacity.
 *
 * Result codes: 0 success; -1 case outside 1..6 (buffer zeroed, *DestLen 0);
 * -2 sex not recognised; -3 result truncated to the capacity, or a negative
 * capacity or a null Dest/DestLen (then nothing at all is written);
 * -4/-5 GetFIOParts only; -6 internal failure (nothing written).
 */
#ifndef DEKLIN_H
#define DEKLIN_H

#include <stdint.h>

#ifdef __cplusplus
#define DEKLIN_EXTERN_C extern "C"
#else
#include <uchar.h>
#define DEKLIN_EXTERN_C
#endif

#define DEKLIN_API DEKLIN_EXTERN_C __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Buffers of GetFIOParts: on entry the lengths are the capacities in units,
 * on return the numbers of units stored (same terminator rule as above).
 * A capacity above INT32_MAX is refused with -3 and nothing written. */
typedef struct TFIOParts {
  char16_t* LastName;
  char16_t* FirstName;
  char16_t* MiddleName;
  uint32_t LastNameLen;
  uint32_t FirstNameLen;
  uint32_t MiddleNameLen;
} TFIOParts;

#ifdef __cplusplus
}
#endif

/* Full names. */
DEKLIN_API int32_t GetFIODeklin(const char16_t* lastName,
                                const char16_t* firstName,
                                const char16_t* middleName, uint8_t sex,
                                int32_t caseNum, char16_t* dest,
                                int32_t* destLen);
/* Sex taken from the middle name. */
DEKLIN_API int32_t GetFIODeklinAS(const char16_t* lastName,
                                  const char16_t* firstName,
                                  const char16_t* middleName, int32_t caseNum,
                                  char16_t* dest, int32_t* destLen);
/* Full name as one text, last name first. */
DEKLIN_API int32_t GetFIODeklinFS(const char16_t* fullName, uint8_t sex,
                                  int32_t caseNum, char16_t* dest,
                                  int32_t* destLen);
DEKLIN_API int32_t GetFIODeklinFSAS(const char16_t* fullName, int32_t caseNum,
                                    char16_t* dest, int32_t* destLen);
/* First name(s) followed by the last name. */
DEKLIN_API int32_t GetIFDeklin(const char16_t* firstNames,
                               const char16_t* lastName, uint8_t sex,
                               int32_t caseNum, char16_t* dest,
                               int32_t* destLen);
DEKLIN_API int32_t GetIFDeklinFS(const char16_t* text, uint8_t sex,
                                 int32_t caseNum, char16_t* dest,
                                 int32_t* destLen);
/* A full name in any case back to the nominative. */
DEKLIN_API int32_t GetNominativeDeklin(const char16_t* fullName, char16_t* dest,
                                       int32_t* destLen);

/* Posts and offices. */
DEKLIN_API int32_t GetAppointmentDeklin(const char16_t* post, int32_t caseNum,
                                        char16_t* dest, int32_t* destLen);
DEKLIN_API int32_t GetOfficeDeklin(const char16_t* office, int32_t caseNum,
                                   char16_t* dest, int32_t* destLen);
DEKLIN_API int32_t GetFullAppointmentDeklin(const char16_t* post,
                                            const char16_t* office,
                                            int32_t caseNum, char16_t* dest,
                                            int32_t* destLen);

/* 1 male, 0 female, -1 not determined (-6 internal failure). */
DEKLIN_API int32_t GetSex(const char16_t* middleName);
/* Case 1..6 of a full name, 0 when it cannot be told (-6 internal failure). */
DEKLIN_API int32_t GetDeklinID(const char16_t* fullName);
/* Splits a full name; 0, or -3/-4/-5 for the last truncated of last, first,
 * middle name; -3 also for a null record or an invalid buffer. */
DEKLIN_API int32_t GetFIOParts(const char16_t* fullName, TFIOParts* parts);
/* "Иван Иванович Петров" -> "Петров Иван Иванович". */
DEKLIN_API int32_t FormingFIO(const char16_t* text, char16_t* dest,
                              int32_t* destLen);

/* Numbers, sums and currencies. gender: -1 neuter, 0 feminine, other masculine.
 * A currency value is the amount times 10000. */
DEKLIN_API int32_t NumberToString(long double value, int8_t gender,
                                  uint8_t fracDigits, uint8_t stripZeros,
                                  uint8_t fracInWords, char16_t* dest,
                                  int32_t* destLen);
DEKLIN_API int32_t SumInWords(const char16_t* number, int8_t gender,
                              uint8_t fracDigits, uint8_t stripZeros,
                              uint8_t fracInWords, char16_t* dest,
                              int32_t* destLen);
DEKLIN_API int32_t DoubleToVerbal(long double value, char16_t* dest,
                                  int32_t* destLen);
DEKLIN_API int32_t DeclCurrency(int64_t value, const char16_t* iso,
                                int32_t caseNum, uint8_t numberMode,
                                char16_t* dest, int32_t* destLen);
DEKLIN_API int32_t DeclNumeral(const char16_t* numeral, int32_t caseNum,
                               int8_t gender, uint8_t ordinal, uint8_t animate,
                               char16_t* dest, int32_t* destLen);

/* Exception dictionary: 1 when the reload succeeded, else 0. */
DEKLIN_API uint8_t UpdateExceptions(void);
DEKLIN_API int32_t GetExceptionsFileName(char16_t* dest, int32_t* destLen);
DEKLIN_API uint8_t SetDictionary(const char16_t* fileName);

/* Currency catalogue. CatalogISO: the codes, each followed by CR LF. */
DEKLIN_API int32_t GetCurrencyFile(char16_t* dest, int32_t* destLen);
DEKLIN_API int32_t CatalogISO(char16_t* dest, int32_t* destLen);
DEKLIN_API int32_t NameCurrency(const char16_t* iso, char16_t* dest,
                                int32_t* destLen);

#endif /* DEKLIN_H */
