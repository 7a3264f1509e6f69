#include "automation/control_kinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "automation/window_list.h"
#include "automation/window_search.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

bool Contains(std::u16string_view text, std::initializer_list<std::u16string_view> parts) {
  return std::ranges::any_of(parts, [&](std::u16string_view part) { return text.find(part) != text.npos; });
}

bool IsOneOf(std::u16string_view text, std::initializer_list<std::u16string_view> names) {
  return std::ranges::find(names, text) != names.end();
}

// One row per kind: the class test of that kind.
struct KindTest {
  std::uint32_t bit;
  bool (*test)(std::u16string_view realClass, const ClassFacts& facts, std::uint32_t mask);
};

constexpr std::array<KindTest, 12> kKindTests = {{
    {kind::kButton, [](std::u16string_view c, const ClassFacts&, std::uint32_t) { return IsButtonClass(c); }},
    {kind::kList,
     [](std::u16string_view c, const ClassFacts& facts, std::uint32_t) {
       // The combo box inside an extended combo box is reached through its parent.
       return (c.find(u"COMBOBOX") != c.npos && !facts.parentIsComboEx) || Contains(c, {u"COLORBOX", u"LISTBOX"});
     }},
    {kind::kTab,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) {
       return Contains(c, {u"TABCONTROL", u"PAGECONTROL"});
     }},
    {kind::kTree, [](std::u16string_view c, const ClassFacts&, std::uint32_t) { return Contains(c, {u"TREEVIEW"}); }},
    {kind::kListView,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) { return Contains(c, {u"LISTVIEW"}); }},
    {kind::kToolbar, [](std::u16string_view c, const ClassFacts&, std::uint32_t) { return Contains(c, {u"TOOLBAR"}); }},
    {kind::kAccessible,
     [](std::u16string_view c, const ClassFacts& facts, std::uint32_t mask) {
       if (c.find(u"ACTIVEX") != c.npos && mask != (kind::kAccessible | 16384)) return false;
       return !facts.hasChild ||
              IsOneOf(c, {u"SHELLDLL_DEFVIEW", u"WMPAPPHOST", u"INTERNET EXPLORER_SERVER", u"MOZILLAWINDOWCLASS"}) ||
              c.find(u"TABCONTROL") != c.npos;
     }},
    {kind::kEdit,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) {
       return Contains(c, {u"EDIT", u"DATETIMEPICK", u"HM32CLIENT"}) || c == u"EDTBX" ||
              (c.size() == 4 && c.starts_with(u"_WW"));
     }},
    {kind::kStatic,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) {
       return Contains(c, {u"STATIC", u"STATUS", u"MSOUNISTAT"});
     }},
    {kind::kStatusBar,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) { return Contains(c, {u"STATUSBAR"}); }},
    {kind::kSlider,
     [](std::u16string_view c, const ClassFacts&, std::uint32_t) {
       return Contains(c, {u"TRACKBAR", u"SCROLL"});
     }},
    {kind::kAnyWindow, [](std::u16string_view, const ClassFacts&, std::uint32_t) { return true; }},
}};

constexpr std::uint32_t kHorizontalStyle = 0x00100000;  // WS_HSCROLL
constexpr std::uint32_t kVerticalStyle = 0x00200000;    // WS_VSCROLL
constexpr std::int64_t kChildBarKey = 100000000;
constexpr std::int64_t kWindowBarKey = 200000000;

struct Keyed {
  std::int64_t key;
  Control control;
};

// Real classes by class atom: windows of one class are asked for its name once.
using ClassNames = std::vector<std::pair<std::uint32_t, std::u16string>>;

std::u16string RealClassOf(platform::WindowSystem& system, WindowHandle window, std::uint32_t atom, ClassNames& known) {
  if (atom == 0) return UpperTrimmed(system.RealClassName(window));
  const auto found = std::ranges::find(known, atom, &ClassNames::value_type::first);
  if (found != known.end()) return found->second;
  known.emplace_back(atom, UpperTrimmed(system.RealClassName(window)));
  return known.back().second;
}

// The descendants the enumeration takes, parents before their children: those
// a user can see (or, while the window itself is invisible, those with the
// visible style), enabled ones only unless includeDisabled, with a real class.
// Every question about another program's window is a round trip to the
// system, so each descendant is asked once for its style and class, and for
// its parent only after a hidden window with children has been met (parents
// come first, so a descendant of a hidden one finds it listed).
std::vector<Control> TakenDescendants(platform::WindowSystem& system, platform::ControlItems& items,
                                      WindowHandle window, bool includeDisabled) {
  const bool windowShown = system.IsVisible(window);
  std::vector<WindowHandle> hiddenParents;
  ClassNames classNames;
  std::vector<Control> taken;
  for (WindowHandle child : system.Descendants(window)) {
    const platform::ControlItems::EnumerationFacts facts = items.FactsForEnumeration(child);
    bool seen = facts.visibleStyle;
    if (windowShown && seen && !hiddenParents.empty()) {
      seen = std::ranges::find(hiddenParents, system.Parent(child)) == hiddenParents.end();
    }
    if (!seen) {
      if (windowShown && system.HasChildWindow(child)) hiddenParents.push_back(child);
      continue;
    }
    if (!includeDisabled && !facts.enabled) continue;
    std::u16string realClass = RealClassOf(system, child, facts.classAtom, classNames);
    if (!realClass.empty()) taken.push_back({child, std::move(realClass)});
  }
  return taken;
}

// The scroll bars of a window as entries of the slider kind.
void AddScrollBars(std::vector<Keyed>& found, platform::ControlItems& items, WindowHandle window, std::int64_t key) {
  const std::uint32_t style = items.Style(window);
  if (style & kVerticalStyle) found.push_back({key, {window, std::u16string(kVerticalBar)}});
  if (style & kHorizontalStyle) found.push_back({key + 1, {window, std::u16string(kHorizontalBar)}});
}

}  // namespace

std::uint32_t KindsOfClass(std::u16string_view realClass, const ClassFacts& facts, std::uint32_t mask) {
  std::uint32_t kinds = 0;
  for (const KindTest& test : kKindTests) {
    if ((mask & test.bit) && test.test(realClass, facts, mask)) kinds |= test.bit;
  }
  if ((mask & kind::kBrowser) && realClass == u"INTERNET EXPLORER_SERVER") kinds |= kind::kBrowser;
  return kinds;
}

std::vector<Control> EnumControls(WindowIdTable& windows, platform::ControlItems& items, WindowHandle window,
                                  std::uint32_t mask) {
  platform::WindowSystem& system = windows.System();
  const bool includeDisabled = (mask & kind::kIncludeDisabled) != 0;
  std::vector<Keyed> found;
  std::vector<WindowHandle> comboExes;  // enumerated COMBOBOXEX controls
  for (Control& control : TakenDescendants(system, items, window, includeDisabled)) {
    const WindowHandle child = control.handle;
    const std::u16string& realClass = control.realClass;
    if (realClass.find(u"COMBOBOXEX") != realClass.npos) comboExes.push_back(child);
    // Each fact costs a call into the window's process: asked only where a test needs it.
    ClassFacts facts;
    facts.hasChild = (mask & kind::kAccessible) && system.HasChildWindow(child);
    facts.parentIsComboEx = !comboExes.empty() && realClass.find(u"COMBOBOX") != realClass.npos &&
                            std::ranges::find(comboExes, system.Parent(child)) != comboExes.end();
    const std::uint32_t kinds = KindsOfClass(realClass, facts, mask);
    if (kinds == 0 && !(mask & kind::kSlider)) continue;
    const platform::WindowRect rect = system.Rect(child);
    std::int64_t key = static_cast<std::int64_t>(rect.top) * 10000 + rect.left;
    if (kinds != 0) {
      if (realClass == u"INTERNET EXPLORER_SERVER") key += static_cast<std::int64_t>(found.size());
      found.push_back({key, std::move(control)});
    } else if (mask & kind::kSlider) {
      AddScrollBars(found, items, child, key + kChildBarKey);
    }
  }
  if (mask & kind::kSlider) {
    const platform::WindowRect rect = system.Rect(window);
    AddScrollBars(found, items, window, static_cast<std::int64_t>(rect.top) * 10000 + rect.left + kWindowBarKey);
  }
  std::ranges::stable_sort(found, {}, &Keyed::key);
  std::vector<Control> controls;
  controls.reserve(found.size());
  for (Keyed& keyed : found) controls.push_back(std::move(keyed.control));
  return controls;
}

std::u16string WantedName(std::u16string_view name, bool partial) {
  return UpperCased(partial ? name : TrimText(name));
}

bool CaptionMatches(std::u16string_view itemText, std::u16string_view wanted, bool partial, bool normalise) {
  const std::u16string item = UpperCased(normalise ? NormalizeCaption(itemText) : std::u16string(itemText));
  const std::u16string name = normalise ? NormalizeCaption(wanted) : std::u16string(wanted);
  const auto same = [partial](std::u16string_view text, std::u16string_view want) {
    if (text == want) return true;
    if (partial) return !want.empty() && text.find(want) != text.npos;
    return TrimText(text) == want;
  };
  if (same(item, name)) return true;
  return same(HalfWidthFold(item), HalfWidthFold(name));
}

}  // namespace kobu
