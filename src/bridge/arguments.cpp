/*
 * Reads typed fields out of a JSON record and throws ArgumentError on the first one that does not
 * fit. The typed readers all go through find, which notes the name asked for; finish then rejects
 * any field whose name was not noted. Call finish after the last read, or valid fields are
 * reported as unknown.
 */
#include "bridge/arguments.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hxqd::bridge {

using nlohmann::json;

Arguments::Arguments(const json& record, std::string where) : record_(record), where_(std::move(where)) {
    if (!record_.is_object()) throw ArgumentError(where_ + " must be an object");
}

const json* Arguments::find(std::string_view name) {
    // Noted even when the field is absent or null, so an optional field sent as null still passes
    // finish.
    read_.emplace(name);
    const auto found = record_.find(std::string(name));
    if (found == record_.end() || found->is_null()) return nullptr;
    return &*found;
}

// Always throws; callers rely on this when they dereference right after a failed check.
void Arguments::fail(std::string_view name, std::string_view problem) const {
    throw ArgumentError(where_ + " field \"" + std::string(name) + "\" " + std::string(problem));
}

std::optional<std::string> Arguments::optionalString(std::string_view name) {
    const json* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail(name, "must be a string");
    auto text = value->get<std::string>();
    // Texts end up in C APIs that stop at the first NUL; one inside would change their meaning.
    if (text.find('\0') != std::string::npos) fail(name, "must not contain NUL characters");
    return text;
}

std::string Arguments::string(std::string_view name) {
    auto text = optionalString(name);
    if (!text) fail(name, "is missing");
    return *text;
}

std::optional<bool> Arguments::optionalBoolean(std::string_view name) {
    const json* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) fail(name, "must be true or false");
    return value->get<bool>();
}

std::optional<double> Arguments::optionalNumber(std::string_view name) {
    const json* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_number()) fail(name, "must be a number");
    const double number = value->get<double>();
    // A json value built in code can hold infinity or NaN.
    if (!std::isfinite(number)) fail(name, "must be a finite number");
    return number;
}

double Arguments::number(std::string_view name) {
    auto value = optionalNumber(name);
    if (!value) fail(name, "is missing");
    return *value;
}

std::uint64_t Arguments::unsignedInteger(std::string_view name, std::uint64_t max) {
    const json* value = find(name);
    if (!value) fail(name, "is missing");
    const auto outOfRange = [&] { fail(name, "must be an integer from 0 to " + std::to_string(max)); };
    // is_number_integer is also true for unsigned values, so these go first; read as signed, those
    // above the int64 maximum would turn negative.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > max) outOfRange();
        return number;
    }
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
        if (number < 0 || static_cast<std::uint64_t>(number) > max) outOfRange();
        return static_cast<std::uint64_t>(number);
    }
    // Floating-point numbers end here too, even whole ones such as 5.0.
    outOfRange();
    return 0;
}

const json& Arguments::optionalObject(std::string_view name) {
    // Static, so the returned reference stays valid after the call.
    static const json empty = json::object();
    const json* value = find(name);
    if (!value) return empty;
    if (!value->is_object()) fail(name, "must be an object");
    return *value;
}

void Arguments::finish() const {
    for (const auto& [key, value] : record_.items()) {
        (void)value;
        if (!read_.contains(key)) throw ArgumentError(where_ + " field \"" + key + "\" is not known");
    }
}

bool isValidLabel(std::string_view label) {
    if (label.empty() || label.size() > 128) return false;
    // Taking unsigned char matters: isalnum is undefined for negative char values, which UTF-8
    // bytes can be.
    return std::all_of(label.begin(), label.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; });
}

}  // namespace hxqd::bridge
