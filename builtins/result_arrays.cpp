// The global arrays that some built-ins fill with their list of results.

#include <array>

#include "builtins/dispatch.h"

namespace kobu {

namespace {

// ResultArrayName indexes this table by the enumerator's value, so the names must stay in the
// order of the ResultArray enumerators.
constexpr std::array<std::u16string_view, 7> kResultArrayNames = {
    u"ALL_ITEM_LIST", u"ALL_WIN_ID", u"ALL_OLE_ITEM", u"ALL_IMG_X", u"ALL_IMG_Y", u"GETDIR_FILES", u"EVENT_PRM",
};

}  // namespace

std::u16string_view ResultArrayName(ResultArray array) { return kResultArrayNames[static_cast<std::size_t>(array)]; }

// This is an exact, case-sensitive match against the listed names; LENGTH uses it to answer 0 for
// an array that no built-in has filled yet.
bool IsResultArrayName(std::u16string_view name) {
  for (std::u16string_view known : kResultArrayNames) {
    if (known == name) return true;
  }
  return false;
}

// Reset and append both act on the global frame, so a built-in called inside a function still
// fills the script-wide array.
void ResetResultArray(TUScript& engine, ResultArray array) {
  engine.ArrayReset(ResultArrayName(array), engine.GlobalFrame);
}

void AppendResultArray(TUScript& engine, ResultArray array, const ScriptValue& value) {
  engine.ArrayAppend(ResultArrayName(array), value, engine.GlobalFrame);
}

}  // namespace kobu
