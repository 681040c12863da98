#pragma once
// Reading an operation's arguments record with the checks every operation needs: required and
// optional fields of the right types (null counts as absent), and no field the operation does
// not know. A problem is thrown as ArgumentError with a text that names it; the dispatcher turns
// it into the request's failure.

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hxqd::bridge {

struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Arguments {
public:
    // `record` must be a JSON object; `where` names it in error texts ("arguments", "options").
    Arguments(const nlohmann::json& record, std::string where);

    std::string string(std::string_view name);
    std::optional<std::string> optionalString(std::string_view name);
    std::optional<bool> optionalBoolean(std::string_view name);
    double number(std::string_view name);  // finite
    std::optional<double> optionalNumber(std::string_view name);
    std::uint64_t unsignedInteger(std::string_view name, std::uint64_t max);
    // A nested object; an empty one when absent.
    const nlohmann::json& optionalObject(std::string_view name);

    // Fails on any field that none of the calls above asked for.
    void finish() const;

private:
    const nlohmann::json* find(std::string_view name);
    [[noreturn]] void fail(std::string_view name, std::string_view problem) const;

    const nlohmann::json& record_;
    std::string where_;
    std::set<std::string, std::less<>> read_;
};

// Labels of windows and webviews created on request: 1 to 128 characters of a-z, A-Z, 0-9,
// "-", "/", ":" and "_". Event names follow the same rule.
bool isValidLabel(std::string_view label);

}  // namespace hxqd::bridge
