// Small text helpers with the meaning the product gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvo {

// Removes blanks and control characters at both ends (Delphi's Trim).
std::string Trim(std::string_view text);

// Equal but for the case of ASCII letters (names of fields, parameters, headers).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Reads a decimal integer the way StrToIntDef does: the whole text must be one,
// else `fallback`.
int32_t StrToIntDef(std::string_view text, int32_t fallback);

}  // namespace quarvo
