#pragma once
// The numeric test that decides throughout the engine whether a text is a
// number, and the reading of such a text. Independent of the C locale: the
// decimal point is always '.'.

#include <string_view>

namespace kobu {

class ScriptValue;

// What TextToNumber yields for a text that is not a number. Callers that care
// test IsNumericText first; some treat this value as "failed".
inline constexpr double kNotANumberValue = -2.1e9;

// keepBlanks: do not trim the text first (blanks then make it non-numeric).
// strictExponent: an exponent letter must be followed by '+' or '-' and digits,
// as number literals in script text are written.
bool IsNumericText(std::u16string_view text, bool keepBlanks = false, bool strictExponent = false);

// The numeric test on a value's text form; false for values without one.
bool IsNumericValue(const ScriptValue& value, bool keepBlanks = false, bool strictExponent = false);

// '$' hexadecimal (64-bit) or a decimal floating-point number; kNotANumberValue
// on failure.
double TextToNumber(std::u16string_view text);

// As TextToNumber, answering whether the text was a number.
bool TryTextToNumber(std::u16string_view text, double& number);

}  // namespace kobu
