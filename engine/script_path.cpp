/*
 * Tells script-level names apart from member access on objects: a dotted name whose head is THIS,
 * GLOBAL (either without regard to case) or a known module name is a script path, and any other
 * dotted name is a member path.
 */
#include "engine/script_path.h"

#include "engine/calls.h"
#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

bool IsRootedScriptPath(std::u16string_view name) {
  name = TrimBlanks(name);
  return StartsWithIgnoringCase(name, u"THIS.") || StartsWithIgnoringCase(name, u"GLOBAL.");
}

bool IsScriptPath(const TUScript& engine, const THensuFmt& frame, std::u16string_view name) {
  name = TrimBlanks(name);
  const std::size_t period = MemberPeriodOf(name);
  // A name with no member period is neither kind.
  if (period == std::u16string_view::npos) return false;
  const std::u16string_view head = TrimBlanks(name.substr(0, period));
  // An empty head, as in ".X", takes its module from the frame's withTarget, and only when that is
  // a string naming a module.
  if (head.empty()) return frame.withTarget.IsString() && engine.ModuleNames.Contains(ValueToText(frame.withTarget));
  return EqualsIgnoringCase(head, u"THIS") || EqualsIgnoringCase(head, u"GLOBAL") || engine.ModuleNames.Contains(head);
}

bool IsMemberPath(const TUScript& engine, const THensuFmt& frame, std::u16string_view name) {
  return MemberPeriodOf(name) != std::u16string_view::npos && !IsScriptPath(engine, frame, name);
}

}  // namespace kobu
