#pragma once
// Whether a dotted name stays inside the script or reaches into an automation
// object. The run, the syntax check and the expression compiler all ask here,
// so that they can never take one name two ways.

#include <string_view>

#include "engine/frame.h"

namespace kobu {

class TUScript;

// THIS. and GLOBAL. paths name the script's own variables and functions
// whatever is running.
bool IsRootedScriptPath(std::u16string_view name);

// A script path: THIS. or GLOBAL., a member of a module, or a member of the
// WITH target when that target names a module. The first period outside
// quotes, parentheses and brackets ends the head; a name without one is no path.
bool IsScriptPath(const TUScript& engine, const THensuFmt& frame, std::u16string_view name);

// A member path of an automation object: a dotted name that is no script path.
bool IsMemberPath(const TUScript& engine, const THensuFmt& frame, std::u16string_view name);

}  // namespace kobu
