#include "automation/accessible_at_point.h"

#include <array>

#include "automation/accessibility_state.h"
#include "automation/accessible_walk.h"
#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::size_t kRecordedLength = 255;

// Roles whose value says more than their name.
constexpr std::array<std::int32_t, 5> kValueRoles = {role::kCell, role::kComboBox, role::kList, role::kText,
                                                     role::kSpinButton};
// Roles that are worth a line even without a name.
constexpr std::array<std::int32_t, 3> kNamelessRoles = {role::kPushButton, role::kRadioButton, role::kCheckButton};

bool In(const auto& table, std::int32_t value) {
  for (const std::int32_t entry : table) {
    if (entry == value) return true;
  }
  return false;
}

bool IsWatchedEditClass(std::u16string_view realClass) {
  for (const std::u16string_view part : {u"EDIT", u"EDTBX", u"DATETIMEPICK"}) {
    if (realClass.find(part) != std::u16string_view::npos) return true;
  }
  return false;
}

bool Contains(const AccessibleRect& box, platform::ScreenPosition point) {
  return point.x >= box.left && point.y >= box.top && point.x < box.left + box.width && point.y < box.top + box.height;
}

std::u16string UpperRealClass(WindowIdTable& windows, WindowHandle window) {
  return ToUpperAscii(TrimText(windows.System().RealClassName(window)));
}

// The position (from 1) of the element at the point among the elements the
// query finds one after the other; 0 when it is none of them.
std::int64_t OrdinalOfElementAt(TUScript& engine, WindowHandle window, const AccessibleQuery& query,
                                platform::ScreenPosition point) {
  constexpr std::int64_t kOrdinalLimit = 1000;
  AccessibilityService& service = AccessibilityOf(engine).Service();
  std::optional<ElementPath> after;
  for (std::int64_t ordinal = 1; ordinal <= kOrdinalLimit; ++ordinal) {
    AccessibleWalk walk(query, [&engine] { return engine.StopLevel > 0; });
    std::optional<AccessibleHit> hit = walk.Walk(service.ClientObject(window), after ? &*after : nullptr);
    if (!hit) return 0;
    if (Contains(hit->location, point)) return ordinal;
    after = hit->path;
  }
  return 0;
}

}  // namespace

std::u16string EscapeRecordedText(std::u16string_view text) {
  const bool cut = text.size() > kRecordedLength;
  if (cut) text = text.substr(0, kRecordedLength);
  std::u16string escaped;
  escaped.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case u'\r':
        escaped += u"<#CR>";
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        break;
      case u'\t':
        escaped += u"<#TAB>";
        break;
      case u'"':
        escaped += u"<#DBL>";
        break;
      default:
        escaped.push_back(text[i]);
    }
  }
  if (cut) escaped += u"...";
  return escaped;
}

std::optional<PointItem> ItemAtPoint(TUScript& engine, platform::ScreenPosition point) {
  std::unique_ptr<AccessibleElement> element = AccessibilityOf(engine).Service().ElementAt(point);
  if (!element) return std::nullopt;
  const std::optional<std::int32_t> role = element->Role();
  if (!role) return std::nullopt;
  std::u16string name = element->Name();
  const bool staticWithValue = *role == role::kStaticText && !element->Value().empty();
  if (name.empty() || In(kValueRoles, *role) || staticWithValue) name = element->Value();
  if (name.empty() && !In(kNamelessRoles, *role)) return std::nullopt;
  return PointItem{*role, element->State(), EscapeRecordedText(name)};
}

std::int64_t ItemOrdinal(TUScript& engine, WindowHandle window, const std::function<bool(const Control&)>& kind,
                         std::u16string_view name, platform::ScreenPosition point) {
  WindowIdTable& windows = WindowsOf(engine);
  const WindowHandle under = windows.System().InnermostWindowAt(point);
  std::int64_t ordinal = 0;
  for (const Control& control : ControlsInScreenOrder(windows, window, false, kind)) {
    if (!CaptionMatches(NormalizeCaption(windows.System().Text(control.handle)), NormalizeCaption(name), false)) {
      continue;
    }
    ++ordinal;
    if (control.handle == under) return ordinal;
  }
  return 0;
}

std::int64_t AccessibleItemOrdinal(TUScript& engine, WindowHandle window, std::u16string_view name,
                                   platform::ScreenPosition point) {
  return OrdinalOfElementAt(engine, window, {acc_kind::kAccessible, AccessibleGoal::Click, std::u16string(name), 1},
                            point);
}

bool EditWatch::Start(TUScript& engine, WindowHandle window, platform::ScreenPosition point) {
  active_ = false;
  WindowIdTable& windows = WindowsOf(engine);
  const WindowHandle under = windows.System().InnermostWindowAt(point);
  window_ = window;
  point_ = point;
  if (under != kNoWindow && IsWatchedEditClass(UpperRealClass(windows, under))) {
    control_ = under;
    counted_ = Counted::EditControl;
    ordinal_ = 0;
    const auto isEdit = [](const Control& control) { return IsWatchedEditClass(control.realClass); };
    for (const Control& control : ControlsInScreenOrder(windows, window, false, isEdit)) {
      ++ordinal_;
      if (control.handle == under) break;
    }
  } else {
    std::unique_ptr<AccessibleElement> element = AccessibilityOf(engine).Service().ElementAt(point);
    if (!element || element->Role() != role::kText) return false;
    control_ = under;
    counted_ = Counted::AccessibleItem;
    ordinal_ = OrdinalOfElementAt(engine, window, {acc_kind::kEdit, AccessibleGoal::ReadText, u"", 1}, point);
    if (ordinal_ == 0) return false;
  }
  text_ = ReadText(engine);
  active_ = true;
  return true;
}

std::u16string EditWatch::ReadText(TUScript& engine) {
  if (counted_ == Counted::EditControl) return WindowsOf(engine).System().Text(control_);
  AccessibleWalk step({acc_kind::kEdit, AccessibleGoal::ReadText, u"", ordinal_}, nullptr);
  std::optional<AccessibleHit> hit = step.Walk(AccessibilityOf(engine).Service().ClientObject(window_));
  return hit ? hit->element->Value() : std::u16string();
}

std::optional<EditWatch::Change> EditWatch::Finish(TUScript& engine) {
  if (!active_) return std::nullopt;
  active_ = false;
  if (!WindowsOf(engine).System().IsWindow(counted_ == Counted::EditControl ? control_ : window_)) return std::nullopt;
  std::u16string now = ReadText(engine);
  if (now == text_) return std::nullopt;
  return Change{EscapeRecordedText(now), ordinal_, counted_};
}

}  // namespace kobu
