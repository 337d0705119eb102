#pragma once

#include <stdexcept>
#include <string>

namespace tv {

// A calculation that cannot give a correct figure stops with this error.
// what() is a complete Russian sentence in UTF-8, ready for a message box.
class CalcError : public std::runtime_error
{
public:
    explicit CalcError(const std::string &message) : std::runtime_error(message) {}
};
} // namespace tv
