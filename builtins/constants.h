#pragma once
// The named constants of the script language: numbers (F_READ, VK_RETURN,
// G_SCREEN_W ...) and texts (GET_WIN_DIR, GET_ACTIVE_WIN ...). They are not
// variables; names reach the lookups in upper case and are compared exactly.
// The G_TIME_ and G_IMG_ values are read from the frame by the variable layer.

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kobu {

// kConstantNotFound (engine/builtin_library.h) for a name that is none of its constants.
double NumericConstant(TUScript& engine, std::u16string_view name);

// The constant's text, or the empty text for a name that is no text constant.
// Folders are read from the system at each call.
std::u16string TextConstant(TUScript& engine, std::u16string_view name);

// The program's version text made into a number: upper-cased, the letters A-I
// read as the digits 1-9, then read as a decimal number; 0 when that fails.
double VersionNumber(std::u16string_view versionText);
// The version text of this build, e.g. "0.10" for version 0.1.0.
std::u16string ProductVersionText();

}  // namespace kobu
