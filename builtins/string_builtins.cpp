// Wide-text built-ins: COPY, LENGTH, POS, TRIM, CHR, ASC, REPLACE (CHGMOJ),
// BETWEENSTR, TOKEN and ISUNICODE.

#include "builtins/string_builtins.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "builtins/dispatch.h"
#include "engine/escapes.h"
#include "engine/text_util.h"
#include "engine/variables.h"
#include "platform/codepage.h"
#include "platform/text_map.h"

namespace kobu {

namespace {

constexpr std::size_t kNotFound = std::u16string::npos;

std::int32_t CountResult(std::size_t count) {
  return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// An optional integer argument; absent arguments take the default.
std::int64_t IntegerOr(const BuiltinArgs& args, int index, std::int64_t fallback) {
  return args.ArgCount > index ? args.Integers[static_cast<std::size_t>(index)] : fallback;
}

bool FlagArgument(const BuiltinArgs& args, int index) {
  return args.ArgCount > index && args.Numbers[static_cast<std::size_t>(index)] != 0;
}

// A magnitude for an occurrence count; the most negative count stays in range.
std::int64_t Magnitude(std::int64_t n) { return n == std::numeric_limits<std::int64_t>::min() ? -(n + 1) : -n; }

// COPY's rules: a start below 1 counts from 1, a start past the end or a
// count of 0 or less gives the empty text.
std::u16string_view CopyPart(std::u16string_view text, std::int64_t start, std::int64_t count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > static_cast<std::int64_t>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

// Whether pattern matches text at `at` (at + pattern.size() <= text.size()).
bool MatchesAt(std::u16string_view text, std::size_t at, std::u16string_view pattern, const SearchFold& fold) {
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (fold(text[at + k]) != fold(pattern[k])) return false;
  }
  return true;
}

// The 1-based position of the n-th occurrence of find in text; a negative n
// counts from the end. Each further occurrence is searched from the character
// next to the previous match (after it, or before it from the end), so
// occurrences may overlap.
std::int64_t NthPosition(std::u16string_view find, std::u16string_view text, std::int64_t n, const SearchFold& fold) {
  if (find.empty() || find.size() > text.size()) return 0;
  if (n >= 0) {
    std::size_t at = FindFolded(text, find, 0, fold);
    for (std::int64_t round = 1; round < n && at != kNotFound; ++round) at = FindFolded(text, find, at + 1, fold);
    return at == kNotFound ? 0 : static_cast<std::int64_t>(at) + 1;
  }
  const std::int64_t wanted = Magnitude(n);
  std::int64_t found = 0;
  for (std::size_t at = text.size() - find.size() + 1; at-- > 0;) {
    if (MatchesAt(text, at, find, fold) && ++found == wanted) return static_cast<std::int64_t>(at) + 1;
  }
  return 0;
}

// The range [begin, end) of the text between the n-th start marker and the end
// marker that follows it, in a text already in search form. False when a
// marker is missing.
bool FindBetween(std::u16string_view text, std::u16string_view start, std::u16string_view end, std::int64_t rounds,
                 bool overlap, std::size_t& begin, std::size_t& finish) {
  std::size_t from = 0;
  for (std::int64_t round = 1;; ++round) {
    const std::size_t at = text.find(start, from);
    if (at == kNotFound) return false;
    begin = at + start.size();
    finish = text.find(end, begin);
    if (finish == kNotFound) return false;
    if (round >= rounds) return true;
    const std::size_t next = overlap ? begin : finish + end.size();
    // Empty markers stop the text from moving on: every later round would
    // find this same place again.
    if (next == from) return true;
    from = next;
  }
}

// LENGTH of a name that denotes a script array, possibly with leading
// subscripts. False when the text is to be evaluated instead.
bool ArrayLength(const VariableRef& ref, std::u16string_view text, std::int32_t& length) {
  const std::vector<std::int32_t>& bounds = ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)];
  // A member of an element (A[1].NAME) is a COM path: its value's length.
  if (QuotedPos(u"].", text) != 0) return false;
  IndexedName parts;
  if (!SplitIndexedName(text, parts)) return false;
  std::size_t given = parts.indexes.size();
  if (given == 1 && parts.indexes[0].empty()) given = 0;
  if (given >= bounds.size()) return false;  // one element, or an error the evaluator reports
  length = bounds[given] + 1;
  return true;
}

std::int32_t ValueLength(const ScriptValue& value) {
  // An array value has no text; its length is that of its first dimension.
  if (value.IsArray()) {
    const ScriptArray& array = value.ArrayValue();
    return array.bounds.empty() ? CountResult(array.elements.size()) : array.bounds[0].count;
  }
  if (value.IsWide()) return CountResult(value.WideText().size());
  return CountResult(ValueToText(value).size());
}

}  // namespace

void FoldYen(const TUScript& engine, std::u16string& text) {
  if (engine.language() != Language::Japanese) return;
  std::replace(text.begin(), text.end(), u'\u00A5', u'\\');
}

SearchFold::SearchFold(const TUScript& engine, bool yenFolding)
    : yen_(yenFolding && engine.language() == Language::Japanese), ignoreCase_(SearchIgnoresCase(engine)) {}

char16_t SearchFold::operator()(char16_t c) const {
  // ASCII, nearly all of what scripts search, without the table call.
  if (c < 0x80) return ignoreCase_ && c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  if (yen_ && c == u'\u00A5') return u'\\';
  return ignoreCase_ ? platform::UpperCaseChar(c) : c;
}

std::u16string SearchForm(const TUScript& engine, std::u16string_view text, bool yenFolding) {
  const SearchFold fold(engine, yenFolding);
  std::u16string form(text);
  if (!fold.Identity()) {
    for (char16_t& c : form) c = fold(c);
  }
  return form;
}

std::size_t FindFolded(std::u16string_view text, std::u16string_view pattern, std::size_t from,
                       const SearchFold& fold) {
  if (fold.Identity()) return text.find(pattern, from);
  if (from > text.size() || pattern.size() > text.size() - from) return kNotFound;
  if (pattern.empty()) return from;
  const char16_t first = fold(pattern[0]);
  const std::size_t last = text.size() - pattern.size();
  for (std::size_t at = from; at <= last; ++at) {
    if (fold(text[at]) == first && MatchesAt(text, at, pattern, fold)) return at;
  }
  return kNotFound;
}

void BuiltinCopy(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  const std::int64_t count = IntegerOr(args, 2, std::numeric_limits<std::int64_t>::max());
  call.result = ScriptValue::Wide(std::u16string(CopyPart(args.Texts[0], args.Integers[1], count)));
}

void BuiltinLength(BuiltinCall& call) {
  const std::u16string_view text = TrimBlanks(call.args.Texts[0]);
  const std::u16string_view name = TrimBlanks(text.substr(0, std::min(text.find(u'['), text.size())));
  const bool plainName = name.size() == text.size();
  const VariableRef ref = FindVariable(call.engine, name, call.frame);
  std::int32_t length = 0;
  if (ref && !IsScalar(ref) && ArrayLength(ref, text, length)) {
    call.result = ScriptValue::Int32(length);
    return;
  }
  if (ref && IsScalar(ref) && plainName && !call.engine.CheckMode) {
    // A text variable without escapes reads as it is stored: no need to
    // evaluate the name for a copy of it.
    const ScriptValue& stored = ScalarValue(ref);
    if (stored.IsWide() && !HasEscapeMarker(stored.WideText())) {
      call.result = ScriptValue::Int32(CountResult(stored.WideText().size()));
      return;
    }
  }
  if (!ref && plainName && IsResultArrayName(name)) {
    call.result = ScriptValue::Int32(0);  // not filled yet
    return;
  }
  if (plainName) {
    if (const TSZHash* table = FindHashTable(call.engine, name, call.frame)) {
      call.result = ScriptValue::Int32(table->Count());
      return;
    }
  }
  bool failed = false;
  const ScriptValue value = call.engine.Evaluate(text, call.frame, &failed);
  if (failed) return;
  call.result = ScriptValue::Int32(ValueLength(value));
}

void BuiltinPos(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  const std::int64_t position =
      NthPosition(args.Texts[0], args.Texts[1], IntegerOr(args, 2, 1), SearchFold(call.engine, true));
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(position));
}

void BuiltinTrim(BuiltinCall& call) { call.result = ScriptValue::Wide(std::u16string(TrimText(call.args.Texts[0]))); }

void BuiltinChr(BuiltinCall& call) {
  const std::int32_t code = Int32Argument(call.args, 0);
  call.result = ScriptValue::Wide(std::u16string(1, static_cast<char16_t>(static_cast<std::uint32_t>(code) & 0xFFFF)));
}

void BuiltinAsc(BuiltinCall& call) {
  const std::u16string& text = call.args.Texts[0];
  call.result = ScriptValue::Int32(text.empty() ? 0 : text[0]);
}

void BuiltinReplace(BuiltinCall& call) {
  const std::u16string_view text = call.args.Texts[0];
  const std::u16string_view find = call.args.Texts[1];
  const std::u16string_view replacement = call.args.Texts[2];
  const SearchFold fold(call.engine, true);
  std::u16string result;
  result.reserve(text.size());
  // The parts taken from the text come back with their yen signs folded, as
  // the search saw them; the replacement stays as written.
  const auto appendText = [&](std::size_t from, std::size_t count) {
    const std::size_t start = result.size();
    result.append(text.substr(from, count));
    if (fold.FoldsYen())
      std::replace(result.begin() + static_cast<std::ptrdiff_t>(start), result.end(), u'\u00A5', u'\\');
  };
  std::size_t copied = 0;
  if (!find.empty()) {
    for (std::size_t at = FindFolded(text, find, 0, fold); at != kNotFound; at = FindFolded(text, find, copied, fold)) {
      appendText(copied, at - copied);
      result.append(replacement);
      copied = at + find.size();
    }
  }
  appendText(copied, std::u16string_view::npos);
  call.result = ScriptValue::Wide(std::move(result));
}

void BuiltinBetweenStr(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  const std::u16string& kept = args.Texts[0];
  std::u16string text = SearchForm(call.engine, kept, true);
  std::u16string start = SearchForm(call.engine, args.Texts[1], true);
  std::u16string end = SearchForm(call.engine, args.Texts[2], true);
  std::int64_t n = IntegerOr(args, 3, 1);
  if (n == 0) n = 1;
  const bool reversed = n < 0;
  if (reversed) {
    std::reverse(text.begin(), text.end());
    std::reverse(start.begin(), start.end());
    std::reverse(end.begin(), end.end());
    std::swap(start, end);
    n = Magnitude(n);
  }
  std::size_t begin = 0;
  std::size_t finish = 0;
  if (!FindBetween(text, start, end, n, FlagArgument(args, 4), begin, finish)) {
    call.result = ScriptValue();
    return;
  }
  if (reversed) {
    const std::size_t length = text.size();
    std::tie(begin, finish) = std::pair(length - finish, length - begin);
  }
  call.result = ScriptValue::Wide(kept.substr(begin, finish - begin));
}

TokenCut CutScriptToken(std::u16string_view source, std::u16string_view delimiters, bool skipEmpty, bool quoted) {
  auto isDelimiter = [&](char16_t c) { return delimiters.find(c) != std::u16string_view::npos; };
  TokenCut cut;
  std::size_t tokenStart = 0;
  for (;;) {
    bool inQuotes = false;
    std::size_t i = tokenStart;
    for (; i < source.size(); ++i) {
      if (quoted && source[i] == u'"') inQuotes = !inQuotes;
      if (!inQuotes && isDelimiter(source[i])) break;
    }
    if (i == source.size()) {
      cut.token = source.substr(tokenStart);
      cut.endedByDelimiter = false;
      break;
    }
    cut.endedByDelimiter = true;
    if (skipEmpty && i == tokenStart) {
      tokenStart = i + 1;  // an empty token: drop its delimiter and scan on
      continue;
    }
    cut.token = source.substr(tokenStart, i - tokenStart);
    std::size_t restStart = i + 1;
    if (skipEmpty) {
      while (restStart < source.size() && isDelimiter(source[restStart]) && !(quoted && source[restStart] == u'"')) {
        ++restStart;
      }
    }
    cut.rest = source.substr(restStart);
    return cut;
  }
  return cut;
}

void BuiltinToken(BuiltinCall& call) {
  const std::u16string_view variable = TrimBlanks(call.args.Texts[1]);
  bool failed = false;
  const ScriptValue source = call.engine.Evaluate(variable, call.frame, &failed);
  if (failed) return;
  const bool skipEmpty = FlagArgument(call.args, 2);
  const TokenCut cut = CutScriptToken(ValueToText(source), call.args.Texts[0], skipEmpty, FlagArgument(call.args, 3));
  // A source used up without a delimiter at its end leaves the variable Empty,
  // so that a loop can test for the end.
  const bool nothingLeft = cut.rest.empty() && (skipEmpty || !cut.endedByDelimiter);
  call.engine.SetValue(variable, nothingLeft ? ScriptValue() : ScriptValue::Wide(cut.rest), false, false, call.frame);
  if (call.engine.RunFailed) return;
  call.result = ScriptValue::Wide(cut.token);
}

void BuiltinIsUnicode(BuiltinCall& call) {
  std::u16string text = call.args.Texts[0];
  FoldYen(call.engine, text);
  bool lossless = true;
  (void)platform::WideToAnsi(text, &lossless);
  call.result = ScriptValue::Bool(!lossless);
}

}  // namespace kobu
