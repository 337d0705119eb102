// A stand-in for the declension library that lacks the full-name export.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) std::int32_t GetSex(const char16_t *)
{
    return 1;
}
__attribute__((visibility("default"))) std::uint8_t UpdateExceptions()
{
    return 1;
}
}
