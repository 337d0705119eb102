#pragma once
// JSON from outside (service replies, package files) parsed with limits on nesting and
// on the number of values, so that a hostile text can neither exhaust the stack nor the
// memory; and the short excerpt of a received value that a message may quote.

#include "core/CalcError.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

struct TJsonLimits
{
    std::size_t maxDepth = 64;         // arrays and objects inside each other
    std::size_t maxValues = 1'000'000; // values of any kind, keys not counted
};

// Thrown when a text breaks a limit; what() says which, in Russian.
class JsonLimitError : public CalcError
{
public:
    using CalcError::CalcError;
};

// Parses `text`; throws nlohmann::json::parse_error for text that is not JSON and
// JsonLimitError for text beyond the limits.
nlohmann::json ParseJsonBounded(std::string_view text, const TJsonLimits &limits = {});

// At most `maxChars` characters of the value as JSON text, with "…" when cut. Safe for
// any value that ParseJsonBounded returned.
std::string JsonExcerpt(const nlohmann::json &value, std::size_t maxChars = 60);
} // namespace tv
