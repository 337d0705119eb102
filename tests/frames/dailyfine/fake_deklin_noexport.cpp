// A stand-in for the declension library that lacks the full-name export.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) std::int32_t GetSex(const char16_t *)
{
    return 1;
}
// No dictionary configured.
__attribute__((visibility("default"))) std::int32_t GetExceptionsFileName(char16_t *dest, std::int32_t *destLen)
{
    if (*destLen > 0)
        dest[0] = u'\0';
    *destLen = 0;
    return 0;
}
__attribute__((visibility("default"))) std::uint8_t UpdateExceptions()
{
    return 1;
}
}
