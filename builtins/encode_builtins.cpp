// ENCODE and DECODE: a text to and from a byte text in the system code page,
// a byte array, URL encoding and UTF-8.

#include <cstdint>
#include <string>

#include "builtins/string_builtins.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

// The CODE_ constants.
enum EncodeMode : std::int64_t {
  kCodeAnsi = 1,
  kCodeByteArray = 2,
  kCodeUrl = 3,
  kCodeUtf8 = 4,
  // ENCODE has no case for 5, so that mode falls to the default and returns the text unchanged.
  // DECODE uses 5 to read a byte array as system code page text.
  kCodeByteArrayWide = 5,
};

bool StaysInUrl(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) return true;
  return std::string_view("@!$'()*-._").find(static_cast<char>(byte)) != std::string_view::npos;
}

// Each byte becomes at most three characters, hence the reserve. Byte 0xE3 gives "%e3": 0xE3 >> 4
// is 14, the digit e, and 0xE3 & 0xF is 3. A space gives "+", and the characters StaysInUrl
// accepts pass as they are.
std::u16string UrlEncode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::u16string encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (StaysInUrl(byte)) {
      encoded.push_back(byte);
    } else if (byte == ' ') {
      encoded.push_back(u'+');
    } else {
      encoded.push_back(u'%');
      encoded.push_back(static_cast<char16_t>(kDigits[byte >> 4]));
      encoded.push_back(static_cast<char16_t>(kDigits[byte & 0xF]));
    }
  }
  return encoded;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A % that is not followed by two hexadecimal digits stays as it is.
std::string UrlDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

ScriptValue ByteArray(std::string_view bytes) {
  ScriptArray array;
  array.bounds.push_back({0, static_cast<std::int32_t>(bytes.size())});
  array.elements.reserve(bytes.size());
  // Each byte becomes an 8-bit unsigned element, so an empty text gives an array with no elements.
  for (const char c : bytes) array.elements.push_back(ScriptValue::UInt8(static_cast<std::uint8_t>(c)));
  return ScriptValue::Array(std::move(array));
}

// The bytes of a byte array (every element's low eight bits, in storage
// order). Empty and Null hold no bytes; any other value gives its byte text.
std::string ArrayBytes(const BuiltinArgs& args) {
  const ScriptValue& value = args.Values[0];
  if (value.IsEmpty() || value.IsNull()) return {};
  if (!value.IsArray()) return ByteTextArgument(args, 0);
  std::string bytes;
  bytes.reserve(value.ArrayValue().elements.size());
  for (const ScriptValue& element : value.ArrayValue().elements) {
    double number = 0;
    // An Empty element counts as 0. Any element that does not convert to a number fails the whole
    // call.
    if (element.IsEmpty()) {
      number = 0;
    } else if (!ValueToNumber(element, number)) {
      throw BuiltinFailure(MsgId::StringByteArrayElement);
    }
    // The number is truncated toward zero and its low eight bits kept: 300 gives 44, -1 gives 255
    // and 2.9 gives 2.
    bytes.push_back(static_cast<char>(static_cast<std::int64_t>(number) & 0xFF));
  }
  return bytes;
}

}  // namespace

void BuiltinEncode(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  // The mode is argument 1. The ANSI and UTF-8 modes convert the characters of argument 0, while
  // the byte array and URL modes take its byte text.
  switch (args.Integers[1]) {
    case kCodeAnsi:
      call.result = ScriptValue::Narrow(platform::WideToAnsi(args.Texts[0]));
      return;
    case kCodeByteArray:
      call.result = ByteArray(ByteTextArgument(args, 0));
      return;
    case kCodeUrl:
      call.result = ScriptValue::Wide(UrlEncode(ByteTextArgument(args, 0)));
      return;
    case kCodeUtf8:
      call.result = ScriptValue::Narrow(platform::WideToUtf8(args.Texts[0]));
      return;
    default:
      call.result = ScriptValue::Wide(args.Texts[0]);
      return;
  }
}

void BuiltinDecode(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  switch (args.Integers[1]) {
    case kCodeByteArray:
      // Mode 2 returns the bytes as a byte text. Mode 5 turns them into characters through the
      // system code page.
      call.result = ScriptValue::Narrow(ArrayBytes(args));
      return;
    case kCodeByteArrayWide:
      call.result = ScriptValue::Wide(platform::AnsiToWide(ArrayBytes(args)));
      return;
    case kCodeUrl:
      // The decoded bytes are returned as a byte text, with no code page conversion.
      call.result = ScriptValue::Narrow(UrlDecode(ByteTextArgument(args, 0)));
      return;
    case kCodeUtf8:
      call.result = ScriptValue::Wide(platform::Utf8ToWide(ByteTextArgument(args, 0)));
      return;
    default:  // CODE_ANSI and unknown modes
      call.result = ScriptValue::Wide(args.Texts[0]);
      return;
  }
}

}  // namespace kobu
