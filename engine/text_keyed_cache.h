#pragma once
// What a piece of script text parses into, worked out once per text: the
// argument list of a call, the indexes of an indexed name. The same call or
// name is met every time its statement runs, and cutting it up again each time
// cost more than the work the statement asked for.
//
// An entry is made from its key text alone, so it can never give another
// result than parsing the text afresh. Entries stay at their address until
// Clear (a node-based map), so a caller may keep the reference while it runs
// script code that adds entries. Texts built at run time (EVAL) could grow the
// map without end: past kMaxEntries nothing more is stored and the value is
// made in the caller's spare object instead. The engine lock keeps script
// threads from using one cache at the same time.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kobu {

template <typename Value>
class TextKeyedCache {
 public:
  static constexpr std::size_t kMaxEntries = 4096;

  // The value parsed from text: the stored one, or one that fill(value, key)
  // makes now, stored while there is room and otherwise made in spare. key is
  // the text itself, as the stored copy when the value is stored, so that a
  // value may keep views into it.
  template <typename Fill>
  const Value& Get(std::u16string_view text, Value& spare, Fill&& fill) {
    if (const auto found = entries_.find(text); found != entries_.end()) return found->second;
    if (entries_.size() >= kMaxEntries) {
      fill(spare, text);
      return spare;
    }
    // Filled in place: the value may hold views into its key.
    const auto entry = entries_.try_emplace(std::u16string(text)).first;
    try {
      fill(entry->second, std::u16string_view(entry->first));
    } catch (...) {
      entries_.erase(entry);
      throw;
    }
    return entry->second;
  }

  // Only while no script code runs (loading, the end of a run).
  void Clear() { entries_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };
  std::unordered_map<std::u16string, Value, Hash, std::equal_to<>> entries_;
};

}  // namespace kobu
