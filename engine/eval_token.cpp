#include "engine/eval_token.h"

#include "engine/numeric_text.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

// A name ends at a blank or an operator character outside quotes and square
// brackets; a call is re-cut without '(' and aware of parentheses so that the
// whole argument list stays one token.
constexpr std::u16string_view kNameDelimiters = u" \t\u3000(),+-*/=<>!";
constexpr std::u16string_view kCallDelimiters = u" \t\u3000),+-*/=<>!";

struct WordOperator {
  std::u16string_view word;
  TokenKind kind;
};
constexpr WordOperator kWordOperators[] = {
    {u"AND", TokenKind::And}, {u"OR", TokenKind::Or}, {u"XOR", TokenKind::Xor}, {u"MOD", TokenKind::Mod}};

struct SymbolOperator {
  std::u16string_view symbol;
  TokenKind kind;
};
// Two-character operators first so that they win over their first character.
constexpr SymbolOperator kSymbolOperators[] = {
    {u">=", TokenKind::GreaterEqual}, {u"<=", TokenKind::LessEqual}, {u"<>", TokenKind::NotEqual},
    {u"+", TokenKind::Plus},          {u"-", TokenKind::Minus},      {u"*", TokenKind::Times},
    {u"/", TokenKind::Divide},        {u"!", TokenKind::Not},        {u">", TokenKind::Greater},
    {u"<", TokenKind::Less},          {u"=", TokenKind::Equal},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'F') || c == u'$'; }
bool IsExponentLetter(char16_t c) { return c == u'E' || c == u'e'; }
bool IsSign(char16_t c) { return c == u'+' || c == u'-'; }

// Length of the number that starts the text: after taking c, the next
// character n continues it under the rules below (hexadecimal digits run
// together, a '.' joins digits, an exponent sign needs a digit before the 'E'
// and a digit after the sign).
std::size_t NumberLength(std::u16string_view text) {
  std::size_t i = 0;
  for (;;) {
    const char16_t c = text[i];
    const bool hasNext = i + 1 < text.size();
    const char16_t n = hasNext ? text[i + 1] : 0;
    const char16_t before = i > 0 ? text[i - 1] : 0;
    ++i;
    if (!hasNext) return i;
    const bool continues = (IsNumberChar(c) && IsNumberChar(n)) || (c == u'.' && IsDigit(n)) ||
                           (IsDigit(c) && n == u'.') || (IsExponentLetter(c) && IsSign(n) && IsDigit(before)) ||
                           (IsExponentLetter(before) && IsSign(c) && IsDigit(n));
    if (!continues) return i;
  }
}

void SetToken(Token& token, TokenKind kind, std::u16string_view& rest, std::size_t length) {
  token.kind = kind;
  token.text = rest.substr(0, length);
  rest.remove_prefix(length);
}

}  // namespace

bool ReadToken(std::u16string_view& rest, Token& token) {
  rest = TrimBlanks(rest);
  token.kind = TokenKind::End;
  token.text = {};
  token.value.clear();
  if (rest.empty()) return true;

  const char16_t first = rest[0];
  if (first == u'"') {
    std::size_t end = 0;
    if (!ReadStringLiteral(rest, end, token.value)) return false;
    SetToken(token, TokenKind::String, rest, end);
    return true;
  }
  if (first == u'(' || first == u')') {
    SetToken(token, TokenKind::Paren, rest, 1);
    return true;
  }
  if (IsDigit(first) || first == u'$') {
    const std::size_t length = NumberLength(rest);
    if (!IsNumericText(rest.substr(0, length), /*keepBlanks=*/false, /*strictExponent=*/true)) return false;
    SetToken(token, TokenKind::Number, rest, length);
    return true;
  }

  std::u16string_view after = rest;
  char16_t delimiter = 0;
  std::u16string_view head = CutTokenView(after, kNameDelimiters, false, /*quoteAware=*/true,
                                          /*bracketAware=*/true, /*parenAware=*/false, &delimiter);
  if (head.empty()) {
    for (const SymbolOperator& op : kSymbolOperators) {
      if (rest.starts_with(op.symbol)) {
        SetToken(token, op.kind, rest, op.symbol.size());
        return true;
      }
    }
    SetToken(token, TokenKind::Other, rest, 1);
    return true;
  }
  if (delimiter == u'(') {
    after = rest;
    head = CutTokenView(after, kCallDelimiters, false, /*quoteAware=*/true, /*bracketAware=*/true,
                        /*parenAware=*/true, &delimiter);
    if (delimiter == u')' && head.find(u'(') != std::u16string_view::npos) {
      SetToken(token, TokenKind::Call, rest, head.size() + 1);
      return true;
    }
  }
  TokenKind kind = TokenKind::Name;
  for (const WordOperator& op : kWordOperators) {
    if (head == op.word) kind = op.kind;
  }
  // The delimiter that ended the name is read again as the next token, unless
  // it is a blank.
  std::size_t consumed = head.size();
  if (delimiter != 0 && IsBlank(delimiter)) ++consumed;
  token.kind = kind;
  token.text = head;
  rest.remove_prefix(delimiter == 0 ? rest.size() : consumed);
  return true;
}

}  // namespace kobu
