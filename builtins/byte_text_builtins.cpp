// Byte-text built-ins on the system ANSI code page: LENGTHB, COPYB, POSB,
// ASCB, CHRB and BYTETYPE. On a Japanese system a character is one or two
// bytes; positions and counts here are in bytes.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "builtins/string_builtins.h"
#include "platform/codepage.h"
#include "platform/text_map.h"

namespace kobu {

namespace {

constexpr std::size_t kNotFound = std::string::npos;

std::int64_t IntegerOr(const BuiltinArgs& args, int index, std::int64_t fallback) {
  return args.ArgCount > index ? args.Integers[static_cast<std::size_t>(index)] : fallback;
}

// A byte text walked character by character: a lead byte takes the byte after
// it along.
class ByteWalker {
 public:
  explicit ByteWalker(unsigned codePage) : codePage_(codePage) {}

  std::size_t CharSize(std::string_view bytes, std::size_t i) const {
    return i + 1 < bytes.size() && platform::IsLeadByte(codePage_, static_cast<unsigned char>(bytes[i])) ? 2 : 1;
  }

  // Characters in reverse order, each keeping its own bytes in order, so that
  // the result is again valid text in the code page.
  std::string ReverseCharacters(std::string_view bytes) const {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t size = CharSize(bytes, i);
      characters.push_back(bytes.substr(i, size));
      i += size;
    }
    std::string reversed;
    reversed.reserve(bytes.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) reversed += *it;
    return reversed;
  }

  // Upper case of the single-byte characters; the bytes of double-byte
  // characters stay as they are.
  void UpperCase(std::string& bytes) const {
    std::array<int, 128> high;  // upper case of bytes 0x80-0xFF, -1 until needed
    high.fill(-1);
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t size = CharSize(bytes, i);
      if (size == 1) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 'a' && byte <= 'z') {
          bytes[i] = static_cast<char>(byte - 0x20);
        } else if (byte >= 0x80) {
          int& upper = high[byte - 0x80];
          if (upper < 0) upper = UpperByte(byte);
          bytes[i] = static_cast<char>(upper);
        }
      }
      i += size;
    }
  }

  // The first match at a character boundary from `from` on (itself a
  // boundary), so that a match never starts on a trail byte.
  std::size_t Find(std::string_view text, std::string_view find, std::size_t from) const {
    for (std::size_t i = from; i + find.size() <= text.size(); i += CharSize(text, i)) {
      if (text.compare(i, find.size(), find) == 0) return i;
    }
    return kNotFound;
  }

 private:
  int UpperByte(unsigned char byte) const {
    const std::u16string decoded =
        platform::DecodeBytes(codePage_, std::string_view(reinterpret_cast<char*>(&byte), 1));
    if (decoded.size() != 1) return byte;
    bool lossless = false;
    const std::string encoded =
        platform::EncodeText(codePage_, std::u16string(1, platform::UpperCaseChar(decoded[0])), &lossless);
    return lossless && encoded.size() == 1 ? static_cast<unsigned char>(encoded[0]) : byte;
  }

  unsigned codePage_;
};

std::int64_t NthBytePosition(std::string find, std::string text, std::int64_t n, const ByteWalker& walker) {
  if (find.empty()) return 0;
  // Texts with a zero byte in both are compared byte by byte.
  const bool plain = find.find('\0') != kNotFound && text.find('\0') != kNotFound;
  const bool reversed = n < 0;
  if (reversed) {
    find = walker.ReverseCharacters(find);
    text = walker.ReverseCharacters(text);
    n = n == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -n;
  }
  auto search = [&](std::size_t from) { return plain ? text.find(find, from) : walker.Find(text, find, from); };
  std::size_t at = search(0);
  for (std::int64_t round = 1; round < n && at != kNotFound; ++round) {
    at = search(at + (plain ? 1 : walker.CharSize(text, at)));
  }
  if (at == kNotFound) return 0;
  const auto position = static_cast<std::int64_t>(at) + 1;
  if (!reversed) return position;
  return static_cast<std::int64_t>(text.size()) - position - static_cast<std::int64_t>(find.size()) + 2;
}

}  // namespace

std::string ByteTextArgument(const BuiltinArgs& args, int index) {
  const ScriptValue& value = args.Values[static_cast<std::size_t>(index)];
  if (value.IsNarrow()) return value.NarrowText();
  if (value.IsWide()) return platform::WideToAnsi(value.WideText());
  if (value.IsEmpty() || value.IsNumber()) return platform::WideToAnsi(ValueToText(value));
  return platform::WideToAnsi(args.Texts[static_cast<std::size_t>(index)]);
}

void BuiltinLengthB(BuiltinCall& call) {
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(ByteTextArgument(call.args, 0).size()));
}

void BuiltinCopyB(BuiltinCall& call) {
  const std::string bytes = ByteTextArgument(call.args, 0);
  std::int64_t start = call.args.Integers[1];
  const std::int64_t count = IntegerOr(call.args, 2, std::numeric_limits<std::int64_t>::max());
  if (start < 1) start = 1;
  if (count <= 0 || start > static_cast<std::int64_t>(bytes.size())) {
    call.result = ScriptValue::Narrow(std::string());
    return;
  }
  call.result = ScriptValue::Narrow(bytes.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

void BuiltinPosB(BuiltinCall& call) {
  const ByteWalker walker(platform::AnsiCodePage());
  std::string find = ByteTextArgument(call.args, 0);
  std::string text = ByteTextArgument(call.args, 1);
  if (SearchIgnoresCase(call.engine)) {
    walker.UpperCase(find);
    walker.UpperCase(text);
  }
  const std::int64_t position = NthBytePosition(std::move(find), std::move(text), IntegerOr(call.args, 2, 1), walker);
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(position));
}

void BuiltinAscB(BuiltinCall& call) {
  const std::string bytes = ByteTextArgument(call.args, 0);
  call.result = ScriptValue::Int32(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]));
}

void BuiltinChrB(BuiltinCall& call) {
  const auto byte = static_cast<char>(static_cast<std::uint64_t>(call.args.Integers[0]) & 0xFF);
  call.result = ScriptValue::Narrow(std::string(1, byte));
}

void BuiltinByteType(BuiltinCall& call) {
  const std::string bytes = ByteTextArgument(call.args, 0);
  const std::int64_t position = call.args.Integers[1];
  if (position < 1 || position > static_cast<std::int64_t>(bytes.size())) {
    call.result = ScriptValue::Int32(-1);
    return;
  }
  const unsigned codePage = platform::AnsiCodePage();
  const auto wanted = static_cast<std::size_t>(position - 1);
  std::int32_t type = 0;
  for (std::size_t i = 0; i <= wanted;) {
    // A lead byte counts as one even when the text ends after it.
    if (platform::IsLeadByte(codePage, static_cast<unsigned char>(bytes[i]))) {
      type = i == wanted ? 1 : 2;
      i += 2;
    } else {
      type = 0;
      ++i;
    }
  }
  call.result = ScriptValue::Int32(type);
}

}  // namespace kobu
