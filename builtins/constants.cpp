/*
 * Answers the script's named constants. NumericConstant first looks a name up in a hash index,
 * built on first use from every fixed group that NumericConstantGroups returns plus the entries
 * computed at each lookup. Only when that index misses does it try two name patterns: VK_ with one
 * character, and SLCT_ with a number. TextConstant uses a second index whose texts are either
 * fixed or read from the system at each lookup. Both indexes are function-local statics whose keys
 * are string views into static tables, so the keys stay valid. VersionNumber and
 * ProductVersionText turn the build's version into the number that GET_KOBU_VER gives.
 */
#include "builtins/constants.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "builtins/constant_tables.h"
#include "engine/numeric_text.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system_folders.h"

namespace kobu {

namespace {

// ---- numbers

using ComputeNumber = double (*)(TUScript& engine);

// A fixed value, or one computed at each lookup.
struct NumberEntry {
  // When compute is null the fixed value is the answer; otherwise value stays 0 and is ignored.
  double value = 0;
  ComputeNumber compute = nullptr;
};

struct ComputedNumber {
  std::u16string_view name;
  ComputeNumber compute;
};

// These are captureless lambdas, so each converts to a ComputeNumber pointer. Each one is called
// anew at every lookup, so G_MOUSE_X gives the cursor position at that moment.
constexpr ComputedNumber kComputedNumbers[] = {
    {u"G_MOUSE_X", [](TUScript&) { return static_cast<double>(platform::CursorPosition().x); }},
    {u"G_MOUSE_Y", [](TUScript&) { return static_cast<double>(platform::CursorPosition().y); }},
    {u"G_SCREEN_W", [](TUScript&) { return static_cast<double>(platform::DesktopWidth()); }},
    {u"G_SCREEN_H", [](TUScript&) { return static_cast<double>(platform::DesktopHeight()); }},
    {u"G_SCREEN_C", [](TUScript&) { return static_cast<double>(platform::ScreenColorDepth()); }},
    {u"GET_KOBU_VER", [](TUScript&) { return VersionNumber(ProductVersionText()); }},
    {u"COM_ERR_FLG", [](TUScript& engine) { return engine.ComErrorFlag ? 1.0 : 0.0; }},
};

// Built once and never changed.
const std::unordered_map<std::u16string_view, NumberEntry>& NumberIndex() {
  // The lambda runs once, on the first lookup; C++ makes this first initialisation of a
  // function-local static thread safe.
  static const auto index = [] {
    std::unordered_map<std::u16string_view, NumberEntry> names;
    for (const ConstantGroup& group : NumericConstantGroups()) {
      // emplace keeps the first entry for a name. A name listed twice therefore keeps its earlier
      // value, and a computed name added below cannot replace a fixed one.
      for (const NamedNumber& entry : group.names) names.emplace(entry.name, NumberEntry{entry.value, nullptr});
    }
    for (const ComputedNumber& entry : kComputedNumbers) names.emplace(entry.name, NumberEntry{0, entry.compute});
    return names;
  }();
  return index;
}

// VK_ followed by one digit or capital letter is that character's key code.
bool SingleCharacterKey(std::u16string_view name, double& value) {
  // The name must be exactly four characters long. VK_Q passes, while VK_F1 and lower-case vk_q do
  // not; VK_F1 is already found in the index before this runs.
  if (name.size() != 4 || !name.starts_with(u"VK_")) return false;
  const char16_t c = name[3];
  if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) return false;
  // The character's code is the key code: VK_7 gives 55 and VK_Q gives 81.
  value = c;
  return true;
}

// SLCT_n, the n-th selection of SLCTBOX as a bit: 1 shifted left by n-1 as a
// 32-bit shift, whose count wraps at 32 as the processor's does.
bool SelectionBit(std::u16string_view name, double& value) {
  constexpr std::u16string_view kPrefix = u"SLCT_";
  if (name.size() <= kPrefix.size() || !name.starts_with(kPrefix)) return false;
  const std::u16string_view digits = name.substr(kPrefix.size());
  double n = 0;
  if (!IsNumericText(digits) || !TryTextToNumber(digits, n)) return false;
  // Worked through: SLCT_3 gives n = 3 and a shift of 2, so 4. SLCT_33 gives (33 - 1) & 31 = 0, so
  // 1. SLCT_0 gives -1 & 31 = 31.
  const auto shift = static_cast<unsigned>((static_cast<std::int64_t>(n) - 1) & 31);
  // The round trip through int32 makes bit 31 negative, so SLCT_32 and SLCT_0 both give
  // -2147483648.
  value = static_cast<double>(static_cast<std::int32_t>(std::uint32_t{1} << shift));
  return true;
}

// ---- texts

using ComputeText = std::u16string (*)(TUScript& engine);

struct TextEntry {
  std::u16string_view name;
  std::u16string_view text;       // a fixed text ...
  ComputeText compute = nullptr;  // ... or one read at each lookup
};

std::u16string ProgramDirectory(TUScript& engine) {
  // An empty ProgramPath falls back to the executable's own path.
  std::u16string path = engine.ProgramPath.empty() ? platform::ExecutablePath() : engine.ProgramPath;
  const std::size_t separator = path.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return {};
  // Keeps the trailing separator: C:/tools/run.exe gives C:/tools/. A path with no separator gives
  // the empty text.
  path.resize(separator + 1);
  return path;
}

std::u16string ProgramName(TUScript& engine) {
  std::u16string name = engine.ApplicationTitle;
  // .EXE is added only when RunsEmbeddedScript is set.
  if (engine.RunsEmbeddedScript) name += u".EXE";
  return name;
}

// The window names are markers that GETID and the window built-ins recognise.
const TextEntry kTextConstants[] = {
    {u"GET_WIN_DIR", {}, [](TUScript&) { return platform::WindowsDirectory(); }},
    {u"GET_SYS_DIR", {}, [](TUScript&) { return platform::SystemDirectory(); }},
    {u"GET_CUR_DIR", {}, [](TUScript&) { return platform::CurrentDirectory(); }},
    {u"GET_KOBU_DIR", {}, ProgramDirectory},
    {u"GET_APPDATA_DIR", {}, [](TUScript&) { return platform::AppDataFolder(false); }},
    {u"GET_ACTIVE_WIN", u"GET_ACTIVE_WIN"},
    {u"GET_FROMPOINT_WIN", u"GET_FROMPOINT_WIN"},
    {u"GET_FROMPOINT_OBJ", u"__GET_FROMPOINT_OBJ__"},
    {u"GET_LOGPRINT_WIN", u"__GET_LOGPRINT_WIN__"},
    {u"GET_STOPFORM_WIN", u"__GET_STOPFORM_WIN__"},
    {u"GET_THISKOBU_WIN", u"__GET_THISKOBU_WIN__"},
    {u"GET_FUKIDASI_WIN", u"__GET_FUKIDASI_WIN__"},
    {u"GET_FORM_WIN", u"__GET_FORM_WIN__"},
    {u"GET_MENU_HND", u"GET_MENU_HND"},
    {u"GET_SYSMENU_HND", u"GET_SYSMENU_HND"},
    {u"GET_KOBU_NAME", {}, ProgramName},
    {u"EMPTYPARAM", u"__EMPTYPARAM__"},
};

const std::unordered_map<std::u16string_view, const TextEntry*>& TextIndex() {
  static const auto index = [] {
    std::unordered_map<std::u16string_view, const TextEntry*> names;
    // Stores pointers into kTextConstants, whose static storage keeps them valid.
    for (const TextEntry& entry : kTextConstants) names.emplace(entry.name, &entry);
    return names;
  }();
  return index;
}

}  // namespace

double NumericConstant(TUScript& engine, std::u16string_view name) {
  // Names shorter than two characters are answered as not found without touching the index.
  if (name.size() < 2) return kConstantNotFound;
  const auto& index = NumberIndex();
  if (const auto found = index.find(name); found != index.end()) {
    return found->second.compute ? found->second.compute(engine) : found->second.value;
  }
  double value = 0;
  // The patterns run only after the index misses, so a listed name such as SLCT_BTN is never read
  // as a number.
  if (SingleCharacterKey(name, value) || SelectionBit(name, value)) return value;
  return kConstantNotFound;
}

std::u16string TextConstant(TUScript& engine, std::u16string_view name) {
  const auto& index = TextIndex();
  const auto found = index.find(name);
  if (found == index.end()) return {};
  const TextEntry& entry = *found->second;
  // A fixed text is copied into a new string on each call.
  return entry.compute ? entry.compute(engine) : std::u16string(entry.text);
}

double VersionNumber(std::u16string_view versionText) {
  std::u16string digits;
  digits.reserve(versionText.size());
  for (char16_t c : versionText) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'I') c = static_cast<char16_t>(c - u'A' + u'1');
    digits += c;
  }
  double number = 0;
  if (!IsNumericText(digits) || !TryTextToNumber(digits, number)) return 0;
  return number;
}

std::u16string ProductVersionText() {
  // Major version, a point, then the remaining parts run together: 1.2.3 is 1.23.
  std::u16string text;
  bool pointWritten = false;
  // Characters are copied one by one, and every point after the first is dropped.
  for (const char* p = KOBU_VERSION; *p; ++p) {
    if (*p == '.') {
      if (!pointWritten) text += u'.';
      pointWritten = true;
      continue;
    }
    text += static_cast<char16_t>(*p);
  }
  return text;
}

}  // namespace kobu
