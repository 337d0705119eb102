#include "core/BoundedJson.h"

namespace tv {

nlohmann::json ParseJsonBounded(std::string_view text, const TJsonLimits &limits)
{
    std::size_t values = 0;
    // The parser builds the value without recursion; the callback stops it as soon as
    // a limit is passed, before the rest of the text is read.
    auto check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json &) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            std::size_t(depth) >= limits.maxDepth)
            throw JsonLimitError("Данные вложены глубже допустимого (" + std::to_string(limits.maxDepth) +
                                 " уровней).");
        if (event == nlohmann::json::parse_event_t::value || event == nlohmann::json::parse_event_t::object_start ||
            event == nlohmann::json::parse_event_t::array_start) {
            if (++values > limits.maxValues)
                throw JsonLimitError("В данных больше значений, чем допустимо (" + std::to_string(limits.maxValues) +
                                     ").");
        }
        return true;
    };
    return nlohmann::json::parse(text.begin(), text.end(), check);
}

std::string JsonExcerpt(const nlohmann::json &value, std::size_t maxChars)
{
    std::string text;
    try {
        text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception &) {
        return "…";
    }
    if (text.size() <= maxChars)
        return text;
    // Cut on a UTF-8 character boundary.
    std::size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}
} // namespace tv
