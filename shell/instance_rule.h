#pragma once
// The single-instance rule: which of the two named mutexes a starting process
// creates, or whether it must not start at all.

#include <string_view>

namespace kobu {

// Held by the interactive instance (and command-line runs under NotMultiplex 1 or 2).
inline constexpr std::u16string_view kInstanceMutexA = u"_KOBU_NIJYUKIDOU_NG_";
// The second command-line run under NotMultiplex 2.
inline constexpr std::u16string_view kInstanceMutexB = u"_KOBU_NIJYUKIDOU_NG2_";

enum class InstanceAction { Start, CreateA, CreateB, Refuse };

struct InstanceDecision {
  InstanceAction action = InstanceAction::Start;
  bool announce = false;  // a refusal shows its message (NotMultiplex not negative)
};

// startMode 0 or 2 (1 and 3 become 0 before the rule when no instance runs);
// notMultiplex: the first piece of SET/NotMultiplex as an integer (0 when not
// numeric); the flags say whether each mutex can be opened.
InstanceDecision DecideInstance(int startMode, int notMultiplex, bool mutexAExists, bool mutexBExists);

// SET/NotMultiplex as the rule reads it.
int NotMultiplexValue(std::u16string_view setting);

}  // namespace kobu
