/*
 * HeldInputs keeps, as text entries without duplicates, the keys and mouse buttons pressed and not
 * yet released. A key is KBD followed by its decimal code, a button one of the names in
 * kButtonNames, each followed by a comma and the target in decimal when the target is non-zero.
 * KeyEntry and ButtonEntry build entries, Add and Remove keep the list, and TakeAll parses each
 * entry back into a Release and empties the list. KeyEntry(-5, 16) gives "KBD-5,16", which parses
 * back to key code -5 and target 16.
 */
#include "automation/held_inputs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kobu {

namespace {

struct ButtonName {
  MouseButton button;
  std::u16string_view name;
};

constexpr std::array kButtonNames = {
    ButtonName{MouseButton::Left, u"LEFTDOWN"},
    ButtonName{MouseButton::Right, u"RIGHTDOWN"},
    ButtonName{MouseButton::Middle, u"MIDDLEDOWN"},
};

std::u16string Decimal(std::uint64_t value) {
  // Twenty digits hold the largest 64-bit value.
  char16_t digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::u16string text;
  while (count > 0) text.push_back(digits[--count]);
  return text;
}

// Digits only; anything else reads as 0 (an entry we did not write).
std::uint64_t ParseDecimal(std::u16string_view text) {
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return value;
}

std::u16string WithTarget(std::u16string entry, std::uintptr_t target) {
  if (target != 0) {
    entry += u',';
    entry += Decimal(target);
  }
  return entry;
}

}  // namespace

std::u16string HeldInputs::KeyEntry(int code, std::uintptr_t target) {
  std::u16string entry(u"KBD");
  // Negated through int64 so the smallest int does not overflow.
  if (code < 0) {
    entry += u'-';
    entry += Decimal(static_cast<std::uint64_t>(-static_cast<std::int64_t>(code)));
  } else {
    entry += Decimal(static_cast<std::uint64_t>(code));
  }
  return WithTarget(std::move(entry), target);
}

// A button not in the table gives an empty entry.
std::u16string HeldInputs::ButtonEntry(MouseButton button, std::uintptr_t target) {
  for (const ButtonName& row : kButtonNames) {
    if (row.button == button) return WithTarget(std::u16string(row.name), target);
  }
  return {};
}

void HeldInputs::Add(std::u16string entry) {
  if (!Contains(entry)) entries_.push_back(std::move(entry));
}

void HeldInputs::Remove(std::u16string_view entry) {
  const auto found = std::find(entries_.begin(), entries_.end(), entry);
  if (found != entries_.end()) entries_.erase(found);
}

bool HeldInputs::Contains(std::u16string_view entry) const {
  return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

HeldInputs::Release HeldInputs::Parse(std::u16string_view entry) {
  Release release;
  const std::size_t comma = entry.find(u',');
  if (comma != std::u16string_view::npos) {
    release.target = static_cast<std::uintptr_t>(ParseDecimal(entry.substr(comma + 1)));
    entry = entry.substr(0, comma);
  }
  // "RIGHTDOWN,42" matches here with target 42; an unmatched name is read as a key.
  for (const ButtonName& row : kButtonNames) {
    if (entry == row.name) {
      release.isButton = true;
      release.button = row.button;
      return release;
    }
  }
  // Any other entry is a key: the code follows "KBD".
  std::u16string_view digits = entry.substr(std::min<std::size_t>(3, entry.size()));
  const bool negative = !digits.empty() && digits.front() == u'-';
  if (negative) digits.remove_prefix(1);
  // "KBD-13" gives -13; any non-digit in the code makes it 0.
  const auto code = static_cast<int>(ParseDecimal(digits));
  release.keyCode = negative ? -code : code;
  return release;
}

std::vector<HeldInputs::Release> HeldInputs::TakeAll() {
  std::vector<Release> releases;
  releases.reserve(entries_.size());
  for (const std::u16string& entry : entries_) releases.push_back(Parse(entry));
  entries_.clear();
  return releases;
}

}  // namespace kobu
