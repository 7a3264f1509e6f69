#pragma once
// The walk of the item searches over an accessibility tree: which elements a
// kind word accepts, what an element is called, and the depth-first walk that
// counts matches (n-th, from the last, continuing after the previous hit)
// and lists names. It decides only; acting on the hit is the caller's.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/accessible_element.h"

namespace kobu {

// Bits of the kind word (the CLK_, ITM_ and STR_ words of the item built-ins).
namespace acc_kind {
inline constexpr std::uint32_t kButton = 1;
inline constexpr std::uint32_t kShort = 256;
inline constexpr std::uint32_t kBack = 512;
inline constexpr std::uint32_t kMouseMove = 1024;
inline constexpr std::uint32_t kLeftClick = 2048;
inline constexpr std::uint32_t kRightClick = 4096;
inline constexpr std::uint32_t kDoubleClick = 8192;
inline constexpr std::uint32_t kClickBits = kLeftClick | kRightClick | kDoubleClick;
inline constexpr std::uint32_t kAccessible = 32768;
inline constexpr std::uint32_t kFromLast = 65536;
inline constexpr std::uint32_t kEdit = 131072;
inline constexpr std::uint32_t kStatic = 262144;
inline constexpr std::uint32_t kListClickable = 4194304;  // ITM_ACCCLK
inline constexpr std::uint32_t kListText = 8388608;       // ITM_ACCTXT
inline constexpr std::uint32_t kContinue = 16777216;
inline constexpr std::uint32_t kSelectableBars = 134217728;  // part of CLK_ACC2
inline constexpr std::uint32_t kCheckState = 268435456;
}  // namespace acc_kind

// What the search is for.
enum class AccessibleGoal {
  Click,        // act on the hit
  CheckState,   // report the hit's check state as "0", "1" or "2"
  ReadText,     // the hit's value (edit kind) or name
  AppendText,   // edit kind: old value + text
  ReplaceText,  // edit kind: the text
  List,         // every accepted element's name
};

// A position in the tree: the index of each element among its parent's
// children in walk order, from the target down. Walk order is the order of
// these paths, so "after the previous hit" is a comparison.
using ElementPath = std::vector<int>;

struct AccessibleQuery {
  std::uint32_t kind = 0;
  AccessibleGoal goal = AccessibleGoal::Click;
  // The wanted name as the script gave it (empty: counted by n alone where
  // the goal allows).
  std::u16string name = {};
  std::int64_t n = 0;
};

// What the walk knows about the element it stopped at.
struct AccessibleHit {
  std::unique_ptr<AccessibleElement> element;
  ElementPath path;
  std::int32_t role = 0;
  std::uint32_t states = 0;
  std::u16string name;  // cleaned, not normalised
  AccessibleRect location;
};

// Which elements the kind word looks at; role and states of the element.
bool AcceptsElement(std::uint32_t kind, std::int32_t role, std::uint32_t states, std::u16string_view name);

// The name the searches compare: the element's name (the value for combo
// boxes, lists, cells, texts and spin buttons without one, the description
// for push buttons without one) with line breaks as spaces, trimmed; empty
// when it is made only of separator characters.
std::u16string ElementName(AccessibleElement& element, std::int32_t role);

// The caption match of the item built-ins: both sides upper case, the wanted
// name trimmed unless shortMatch; equal, or (shortMatch) containing it, also
// after folding full-width letters.
bool CaptionMatches(std::u16string_view itemText, std::u16string_view wanted, bool shortMatch);

// "0", "1" or "2" for an element's states as the check-state query reports them.
std::u16string CheckStateText(std::int32_t role, std::uint32_t states);

class AccessibleWalk {
 public:
  // stopRequested is asked between elements; a true answer ends the walk.
  AccessibleWalk(AccessibleQuery query, std::function<bool()> stopRequested);

  // Walks one target (its root element has the empty path). With `after`,
  // elements up to and including that path are passed over. The hit, or
  // nothing once the target is exhausted.
  std::optional<AccessibleHit> Walk(std::unique_ptr<AccessibleElement> root, const ElementPath* after = nullptr);

  // Names of the accepted elements (List goal), normalised.
  const std::vector<std::u16string>& Listing() const { return listing_; }
  // Matches counted so far, across every target walked.
  std::int64_t MatchesSeen() const { return matches_; }
  bool Stopped() const { return stopped_; }

 private:
  std::optional<AccessibleHit> Visit(std::unique_ptr<AccessibleElement>& owner, ElementPath& path,
                                     const ElementPath* after, int depth);
  std::optional<AccessibleHit> Test(AccessibleElement& element, const ElementPath& path);
  bool Counts(std::u16string_view name);

  AccessibleQuery query_;
  std::u16string wanted_;  // upper case, normalised
  std::function<bool()> stopRequested_;
  std::set<std::pair<std::vector<int>, std::u16string>> visited_;
  std::vector<std::u16string> listing_;
  std::int64_t matches_ = 0;
  std::int64_t elementsSeen_ = 0;
  bool stopped_ = false;
};

}  // namespace kobu
