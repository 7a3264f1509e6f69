#include "engine/blocks.h"

#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/block_markers.h"
#include "engine/engine.h"
#include "engine/quote_scanner.h"
#include "engine/text_util.h"

// Every partner search of this pass is a counter search: it starts at 1, some
// statements raise it, others lower it, and the partner is where it reaches 0.
// Done literally, one search per block costs O(statements x depth) and a deeply
// nested script takes seconds. A counter search is the same thing as bracket
// matching with a stack of open levels, so every search kind is answered for
// all statements in one sweep: a statement that raises the counter opens a
// level, one that lowers it closes the top level, and a statement that searches
// without being counted itself (an ELSEIF, an IFB without a condition) joins
// the level on top and shares its closer. What a search looks at "at nesting
// 1" are exactly the members of its level after it. Reaching a FEND closes every
// level without a partner.

namespace kobu {
namespace {

using Index = std::int32_t;
constexpr Index kNone = -1;

// What a raw statement means to the searches of the other statements.
enum Role : std::uint32_t {
  kFend = 1u << 0,
  kIfbOpen = 1u << 1,      // starts with "IFB "
  kIfbSearcher = 1u << 2,  // first word IFB (without a condition) or ELSEIF: searches, is not counted
  kEndif = 1u << 3,
  kElseifItem = 1u << 4,  // starts with "ELSEIF "
  kElseExact = 1u << 5,
  kElseOther = 1u << 6,  // starts with "ELSE", is longer and is no ELSEIF item
  kForOpen = 1u << 7,
  kNextExact = 1u << 8,
  kNextTrailing = 1u << 9,  // starts with "NEXT "
  kWhileOpen = 1u << 10,
  kWhileSearcher = 1u << 11,
  kWend = 1u << 12,
  kRepeatExact = 1u << 13,
  kUntilCondition = 1u << 14,  // starts with "UNTIL "
  kSelectOpen = 1u << 15,
  kSelectSearcher = 1u << 16,
  kSelend = 1u << 17,
  kCaseItem = 1u << 18,  // starts with "CASE "
  kDefaultExact = 1u << 19,
  kDefaultOther = 1u << 20,
  kTryExact = 1u << 21,
  kFinallyExact = 1u << 22,
  kExceptExact = 1u << 23,
  kEndtryExact = 1u << 24,
  kBreakOrContinue = 1u << 25,
  kExitExact = 1u << 26,
};

std::uint32_t Classify(std::u16string_view text) {
  // Most statements are assignments and calls: no block word starts with their letter.
  if (text.empty() || std::u16string_view(u"BCDEFINRSTUW").find(text[0]) == std::u16string_view::npos) return 0;
  auto starts = [&](std::u16string_view prefix) { return text.starts_with(prefix); };
  std::u16string_view first = FirstWord(text);
  std::uint32_t roles = 0;
  if (text == u"FEND") roles |= kFend;
  if (starts(u"IFB "))
    roles |= kIfbOpen;
  else if (first == u"IFB" || first == u"ELSEIF")
    roles |= kIfbSearcher;
  if (text == u"ENDIF") roles |= kEndif;
  if (starts(u"ELSEIF "))
    roles |= kElseifItem;
  else if (text == u"ELSE")
    roles |= kElseExact;
  else if (starts(u"ELSE"))
    roles |= kElseOther;
  if (starts(u"FOR ")) roles |= kForOpen;
  if (text == u"NEXT") roles |= kNextExact;
  if (starts(u"NEXT ")) roles |= kNextTrailing;
  if (starts(u"WHILE "))
    roles |= kWhileOpen;
  else if (first == u"WHILE")
    roles |= kWhileSearcher;
  if (text == u"WEND") roles |= kWend;
  if (text == u"REPEAT") roles |= kRepeatExact;
  if (starts(u"UNTIL ")) roles |= kUntilCondition;
  if (starts(u"SELECT "))
    roles |= kSelectOpen;
  else if (first == u"SELECT")
    roles |= kSelectSearcher;
  if (text == u"SELEND") roles |= kSelend;
  if (starts(u"CASE ")) roles |= kCaseItem;
  if (text == u"DEFAULT")
    roles |= kDefaultExact;
  else if (starts(u"DEFAULT"))
    roles |= kDefaultOther;
  if (text == u"TRY") roles |= kTryExact;
  if (text == u"FINALLY") roles |= kFinallyExact;
  if (text == u"EXCEPT") roles |= kExceptExact;
  if (text == u"ENDTRY") roles |= kEndtryExact;
  if (text == u"BREAK" || text == u"CONTINUE") roles |= kBreakOrContinue;
  if (text == u"EXIT") roles |= kExitExact;
  return roles;
}

// The counters the TRY searches and the FINALLY check keep besides their own.
int BlockDelta(std::uint32_t roles) {
  if (roles & (kIfbOpen | kForOpen | kWhileOpen | kRepeatExact)) return 1;
  if (roles & (kEndif | kNextExact | kWend | kUntilCondition)) return -1;
  return 0;
}
int LoopDelta(std::uint32_t roles) {
  if (roles & (kForOpen | kWhileOpen | kRepeatExact)) return 1;
  if (roles & (kNextExact | kWend | kUntilCondition)) return -1;
  return 0;
}

struct Level {
  Index opener = kNone;  // kNone for the bottom level, which no statement opened
  std::vector<Index> members;
};

// One sweep of bracket matching; onClose(level, closer) runs for every level,
// with kNone as the closer when a FEND or the end of the list comes first. A
// closer with no open level closes the bottom level (a search that started
// there would stop at it) and a fresh bottom level begins.
template <class OnClose>
void MatchLevels(const std::vector<std::uint32_t>& roles, std::uint32_t openMask, std::uint32_t closeMask,
                 std::uint32_t memberMask, OnClose onClose) {
  std::vector<Level> stack(1);
  auto closeAll = [&] {
    while (!stack.empty()) {
      onClose(stack.back(), kNone);
      stack.pop_back();
    }
    stack.emplace_back();
  };
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const std::uint32_t r = roles[i];
    const Index at = static_cast<Index>(i);
    if (r & kFend) {
      closeAll();
    } else if (r & openMask) {
      stack.push_back(Level{at, {}});
    } else if (r & closeMask) {
      onClose(stack.back(), at);
      stack.pop_back();
      if (stack.empty()) stack.emplace_back();
    } else if (r & memberMask) {
      stack.back().members.push_back(at);
    }
  }
  closeAll();
}

struct IfbLinks {
  Index elseifAt = kNone;
  Index elseAt = kNone;
  Index endifAt = kNone;
  std::optional<MsgId> error;
};

struct SelectForm {
  std::u16string entries;  // "`d,list`d,DEFAULT`d,SELEND"
  std::optional<MsgId> error;
};

void AppendNumber(std::u16string& out, long long value) {
  for (char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c));
}

long long Distance(Index partner, Index self) {
  return partner == kNone ? -1LL - self : static_cast<long long>(partner) - self;
}

// Everything the searches would find, computed from the raw statements before
// any of them is rewritten (a search only ever looks at later statements, and
// those are still raw when it runs).
class Analysis {
 public:
  explicit Analysis(const std::vector<std::u16string>& statements) : statements_(statements) {
    const std::size_t n = statements.size();
    roles_.resize(n);
    for (std::size_t i = 0; i < n; ++i) roles_[i] = Classify(statements[i]);
    segmentEnd_.assign(n, static_cast<Index>(n));
    for (std::size_t i = n; i-- > 1;) {
      segmentEnd_[i - 1] = (roles_[i] & kFend) ? static_cast<Index>(i) : segmentEnd_[i];
    }
    nextTrailingBefore_.assign(n + 1, 0);
    exitBefore_.assign(n + 1, 0);
    blockBefore_.assign(n + 1, 0);
    loopBefore_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
      nextTrailingBefore_[i + 1] = nextTrailingBefore_[i] + ((roles_[i] & kNextTrailing) ? 1 : 0);
      exitBefore_[i + 1] = exitBefore_[i] + ((roles_[i] & kExitExact) ? 1 : 0);
      blockBefore_[i + 1] = blockBefore_[i] + BlockDelta(roles_[i]);
      loopBefore_[i + 1] = loopBefore_[i] + LoopDelta(roles_[i]);
    }
    MatchIfb();
    MatchSimple(kForOpen, kNextExact, forEnd_);
    MatchSimple(kWhileOpen | kWhileSearcher, kWend, whileEnd_, kWhileSearcher);
    MatchSimple(kRepeatExact, kUntilCondition, repeatEnd_);
    MatchSelect();
    MatchSimple(kTryExact, kFinallyExact | kExceptExact, handlerOf_);
    MatchSimple(kFinallyExact | kExceptExact, kEndtryExact, endtryOf_);
    MatchFinallyParts();
  }

  const IfbLinks& Ifb(Index i) const { return ifb_[static_cast<std::size_t>(i)]; }
  Index ForEnd(Index i) const { return forEnd_[static_cast<std::size_t>(i)]; }
  Index WhileEnd(Index i) const { return whileEnd_[static_cast<std::size_t>(i)]; }
  Index RepeatEnd(Index i) const { return repeatEnd_[static_cast<std::size_t>(i)]; }
  Index HandlerOf(Index i) const { return handlerOf_[static_cast<std::size_t>(i)]; }
  Index EndtryOf(Index i) const { return endtryOf_[static_cast<std::size_t>(i)]; }
  const SelectForm& Select(Index i) const { return select_[static_cast<std::size_t>(i)]; }
  bool FinallyJumps(Index i) const { return finallyJumps_[static_cast<std::size_t>(i)] != 0; }
  bool IsFinally(Index i) const { return (roles_[static_cast<std::size_t>(i)] & kFinallyExact) != 0; }

  // Where a search from `from` ends: its partner, else the FEND or the end of the list.
  Index SearchLimit(Index from, Index partner) const {
    return partner != kNone ? partner : segmentEnd_[static_cast<std::size_t>(from)];
  }
  // "NEXT x" statements strictly between `from` and `to`.
  int NextTrailingBetween(Index from, Index to) const { return Between(nextTrailingBefore_, from, to); }
  // The block counter of the TRY searches, counted strictly between the two.
  int BlockBalanceBetween(Index from, Index to) const { return Between(blockBefore_, from, to); }

 private:
  static int Between(const std::vector<int>& before, Index from, Index to) {
    if (to <= from + 1) return 0;
    return before[static_cast<std::size_t>(to)] - before[static_cast<std::size_t>(from) + 1];
  }

  // A search for the opener kind; `searchers` are members that search on the
  // level they join (they are given the level's closer).
  void MatchSimple(std::uint32_t open, std::uint32_t close, std::vector<Index>& end, std::uint32_t searchers = 0) {
    end.assign(roles_.size(), kNone);
    MatchLevels(roles_, open & ~searchers, close, searchers, [&](const Level& level, Index closer) {
      if (level.opener != kNone) end[static_cast<std::size_t>(level.opener)] = closer;
      for (Index m : level.members) end[static_cast<std::size_t>(m)] = closer;
    });
  }

  // IFB and ELSEIF: the first ELSEIF of the level after the searcher, its ELSE,
  // and the errors of a second ELSE or an ELSE with something after it, all
  // from one backward walk over the level's members.
  void MatchIfb() {
    ifb_.assign(roles_.size(), IfbLinks{});
    const std::uint32_t members = kIfbSearcher | kElseifItem | kElseExact | kElseOther;
    MatchLevels(roles_, kIfbOpen, kEndif, members, [&](const Level& level, Index closer) {
      Index firstElseif = kNone, firstElse = kNone, secondElse = kNone, firstOther = kNone;
      auto resolve = [&](Index searcher) {
        IfbLinks& links = ifb_[static_cast<std::size_t>(searcher)];
        if (secondElse != kNone && (firstOther == kNone || secondElse < firstOther)) {
          links.error = MsgId::BlockElseMultiple;
        } else if (firstOther != kNone) {
          links.error = MsgId::BlockElseSyntax;
        } else if (closer == kNone) {
          links.error = MsgId::BlockNoEndif;
        }
        links.elseifAt = firstElseif;
        links.elseAt = firstElse;
        links.endifAt = closer;
      };
      for (std::size_t k = level.members.size(); k-- > 0;) {
        const Index m = level.members[k];
        const std::uint32_t r = roles_[static_cast<std::size_t>(m)];
        if (r & kIfbSearcher) resolve(m);  // its own search starts after it
        if (r & kElseifItem) firstElseif = m;
        if (r & kElseExact) {
          secondElse = firstElse;
          firstElse = m;
        }
        if (r & kElseOther) firstOther = m;
      }
      if (level.opener != kNone) resolve(level.opener);
    });
  }

  // SELECT: the CASE and DEFAULT entries of its level, then the SELEND.
  void MatchSelect() {
    select_.assign(roles_.size(), SelectForm{});
    const std::uint32_t members = kSelectSearcher | kCaseItem | kDefaultExact | kDefaultOther;
    MatchLevels(roles_, kSelectOpen, kSelend, members, [&](const Level& level, Index closer) {
      auto resolve = [&](Index searcher, std::size_t firstMember) {
        SelectForm& form = select_[static_cast<std::size_t>(searcher)];
        bool haveDefault = false;
        for (std::size_t k = firstMember; k < level.members.size(); ++k) {
          const Index m = level.members[k];
          const std::uint32_t r = roles_[static_cast<std::size_t>(m)];
          if (r & kCaseItem) {
            form.entries.push_back(u'`');
            AppendNumber(form.entries, Distance(m, searcher));
            form.entries.push_back(u',');
            form.entries.append(std::u16string_view(statements_[static_cast<std::size_t>(m)]).substr(5));
          } else if (r & (kDefaultExact | kDefaultOther)) {
            if ((r & kDefaultOther) || haveDefault) {
              form.error = MsgId::BlockDefaultMultiple;
              form.entries.clear();
              return;
            }
            haveDefault = true;
            form.entries.push_back(u'`');
            AppendNumber(form.entries, Distance(m, searcher));
            form.entries.append(u",DEFAULT");
          }
        }
        if (closer == kNone) {
          form.error = MsgId::BlockNoSelend;
          form.entries.clear();
          return;
        }
        form.entries.push_back(u'`');
        AppendNumber(form.entries, Distance(closer, searcher));
        form.entries.append(u",SELEND");
      };
      if (level.opener != kNone) resolve(level.opener, 0);
      for (std::size_t k = 0; k < level.members.size(); ++k) {
        const Index m = level.members[k];
        if (roles_[static_cast<std::size_t>(m)] & kSelectSearcher) resolve(m, k + 1);
      }
    });
  }

  // A FINALLY part runs to the ENDTRY of its TRY level (TRY raises, ENDTRY
  // lowers). BREAK or CONTINUE on that level outside every loop that began in
  // the part, or EXIT anywhere in it, would jump out of the FINALLY.
  void MatchFinallyParts() {
    finallyJumps_.assign(roles_.size(), 0);
    MatchLevels(roles_, kTryExact, kEndtryExact, kFinallyExact | kBreakOrContinue,
                [&](const Level& level, Index closer) {
                  int lowestJumpLoop = INT_MAX;  // lowest loop counter of a later BREAK/CONTINUE
                  for (std::size_t k = level.members.size(); k-- > 0;) {
                    const Index m = level.members[k];
                    const std::size_t at = static_cast<std::size_t>(m);
                    const int loop = loopBefore_[at + 1];
                    if (roles_[at] & kBreakOrContinue) {
                      if (loop < lowestJumpLoop) lowestJumpLoop = loop;
                      continue;
                    }
                    const Index limit = SearchLimit(m, closer);
                    if (lowestJumpLoop <= loop || Between(exitBefore_, m, limit) > 0) finallyJumps_[at] = 1;
                  }
                });
  }

  const std::vector<std::u16string>& statements_;
  std::vector<std::uint32_t> roles_;
  std::vector<Index> segmentEnd_;
  std::vector<int> nextTrailingBefore_, exitBefore_, blockBefore_, loopBefore_;
  std::vector<IfbLinks> ifb_;
  std::vector<Index> forEnd_, whileEnd_, repeatEnd_, handlerOf_, endtryOf_;
  std::vector<SelectForm> select_;
  std::vector<std::uint8_t> finallyJumps_;
};

enum class Word {
  If,
  Ifb,
  Elseif,
  Else,
  Endif,
  For,
  Next,
  While,
  Wend,
  Repeat,
  Until,
  Select,
  Selend,
  Case,
  Default,
  Try,
  Finally,
  Except,
  Endtry
};

struct WordEntry {
  std::u16string_view word;
  Word kind;
};

constexpr WordEntry kWords[] = {
    {u"IF", Word::If},           {u"IFB", Word::Ifb},       {u"ELSEIF", Word::Elseif},   {u"ELSE", Word::Else},
    {u"ENDIF", Word::Endif},     {u"FOR", Word::For},       {u"NEXT", Word::Next},       {u"WHILE", Word::While},
    {u"WEND", Word::Wend},       {u"REPEAT", Word::Repeat}, {u"UNTIL", Word::Until},     {u"SELECT", Word::Select},
    {u"SELEND", Word::Selend},   {u"CASE", Word::Case},     {u"DEFAULT", Word::Default}, {u"TRY", Word::Try},
    {u"FINALLY", Word::Finally}, {u"EXCEPT", Word::Except}, {u"ENDTRY", Word::Endtry},
};

// Closing and middle words that only take a marker.
std::u16string_view PlainMarker(Word word) {
  switch (word) {
    case Word::Else:
      return marker::kElse;
    case Word::Endif:
      return marker::kEndIf;
    case Word::Next:
      return marker::kNext;
    case Word::Wend:
      return marker::kWend;
    case Word::Until:
      return marker::kUntil;
    case Word::Selend:
      return marker::kSelEnd;
    case Word::Case:
      return marker::kCase;
    case Word::Default:
      return marker::kDefault;
    case Word::Finally:
      return marker::kFinally;
    case Word::Except:
      return marker::kExcept;
    case Word::Endtry:
      return marker::kEndTry;
    default:
      return {};
  }
}

// What a statement of this kind becomes when its processing fails unexpectedly.
std::optional<MsgId> FailureMessage(Word word) {
  switch (word) {
    case Word::Ifb:
    case Word::Elseif:
      return MsgId::BlockIfbFailure;
    case Word::For:
      return MsgId::BlockForFailure;
    case Word::While:
      return MsgId::BlockWhileFailure;
    case Word::Repeat:
      return MsgId::BlockRepeatFailure;
    case Word::Select:
      return MsgId::BlockSelectFailure;
    case Word::Try:
      return MsgId::BlockTryFailure;
    default:
      return std::nullopt;
  }
}

bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         (c >= 0x80 && c != 0x3000);
}

// A keyword of a FOR head as a word of its own, outside quotes. The keywords
// are not searched as bare letters, so that a name such as AUTO or STEPS in an
// expression is never cut. TO must be followed by a blank; STEP must follow a
// blank (the forms every FOR head has).
std::size_t FindHeadKeyword(std::u16string_view text, std::u16string_view keyword, bool blankAfter) {
  QuoteScanner scanner;
  for (std::size_t i = 0; i + keyword.size() <= text.size(); ++i) {
    if (!scanner.Step(text[i]) || text.compare(i, keyword.size(), keyword) != 0) continue;
    const bool startOk = blankAfter ? (i == 0 || !IsNameChar(text[i - 1])) : (i > 0 && text[i - 1] == u' ');
    const std::size_t after = i + keyword.size();
    const bool endOk =
        blankAfter ? (after < text.size() && text[after] == u' ') : (after == text.size() || !IsNameChar(text[after]));
    if (startOk && endOk) return i;
  }
  return std::u16string_view::npos;
}

class BlockPass {
 public:
  BlockPass(std::vector<std::u16string>& statements, Language language)
      : statements_(statements), language_(language), analysis_(statements), partner_(statements.size(), 0) {}

  void Run() {
    for (std::size_t i = 0; i < statements_.size(); ++i) {
      const std::u16string& text = statements_[i];
      if (text.empty()) continue;
      const std::u16string_view first = FirstWord(text);
      const WordEntry* entry = nullptr;
      for (const WordEntry& candidate : kWords) {
        if (candidate.word == first) {
          entry = &candidate;
          break;
        }
      }
      if (!entry) continue;
      const std::u16string rest(TrimBlanks(std::u16string_view(text).substr(first.size())));
      const Index at = static_cast<Index>(i);
      std::u16string marked;
      try {
        marked = Mark(entry->kind, at, rest);
      } catch (const std::exception&) {
        std::optional<MsgId> failure = FailureMessage(entry->kind);
        if (!failure) throw;
        marked = Error(*failure);
      }
      statements_[i] = std::move(marked);
    }
  }

 private:
  std::u16string Error(MsgId id) const {
    std::u16string text(kErrorMarker);
    text.append(Message(id, language_));
    return text;
  }

  std::u16string Mark(Word word, Index at, const std::u16string& rest) {
    switch (word) {
      case Word::If:
        return MarkIf(rest);
      case Word::Ifb:
      case Word::Elseif:
        return MarkIfb(at, rest);
      case Word::For:
        return MarkFor(at, rest);
      case Word::While:
        return MarkWhile(at, rest);
      case Word::Repeat:
        return MarkRepeat(at, rest);
      case Word::Select:
        return MarkSelect(at, rest);
      case Word::Try:
        return MarkTry(at, rest);
      case Word::Finally:
      case Word::Except:
      case Word::Endtry:
        if (!partner_[static_cast<std::size_t>(at)]) return Error(MsgId::BlockNoTry);
        if (word == Word::Finally && analysis_.IsFinally(at) && analysis_.FinallyJumps(at)) {
          return Error(MsgId::BlockFinallyJump);
        }
        return Plain(word, rest);
      default:
        return Plain(word, rest);
    }
  }

  static std::u16string Plain(Word word, std::u16string_view rest) {
    std::u16string text(PlainMarker(word));
    text.push_back(u' ');
    text.append(rest);
    return text;
  }

  std::u16string MarkIf(std::u16string_view rest) {
    std::u16string body(rest);
    std::size_t then = QuotedPos(u" THEN ", body);
    if (then == 0) then = QuotedPos(u")THEN ", body);
    if (then == 0) return Error(MsgId::BlockThenSyntax);
    // QuotedPos counts from 1, so `then` is the index of THEN behind its blank or parenthesis.
    body.replace(then, 4, marker::kIf);
    const std::size_t tail = then + 2;
    std::u16string_view after = std::u16string_view(body).substr(tail);
    std::size_t otherwise = QuotedPos(u" ELSE ", after);
    if (otherwise == 0) otherwise = QuotedPos(u")ELSE ", after);
    if (otherwise != 0) body.replace(tail + otherwise, 4, marker::kElse);
    return marker::Head(marker::kIf) + body;
  }

  std::u16string MarkIfb(Index at, std::u16string_view rest) {
    const IfbLinks& links = analysis_.Ifb(at);
    if (links.error) return Error(*links.error);
    std::u16string_view condition = rest;
    if (condition.size() >= 5 && (condition.ends_with(u" THEN") || condition.ends_with(u")THEN"))) {
      condition = TrimBlanks(condition.substr(0, condition.size() - 4));
    }
    std::u16string text = marker::Head(marker::kIfb);
    text.append(condition);
    for (Index partner : {links.elseifAt, links.elseAt, links.endifAt}) {
      text.push_back(u'`');
      AppendNumber(text, Distance(partner, at));
    }
    return text;
  }

  std::u16string MarkFor(Index at, std::u16string_view rest) {
    const std::size_t equals = rest.find(u'=');
    if (equals == std::u16string_view::npos) return Error(MsgId::BlockNoEquals);
    const std::u16string_view variable = TrimBlanks(rest.substr(0, equals));
    if (variable.empty()) return Error(MsgId::BlockNoVariable);
    const std::u16string_view range = rest.substr(equals + 1);
    const std::size_t to = FindHeadKeyword(range, u"TO", true);
    if (to == std::u16string_view::npos) return Error(MsgId::BlockNoTo);
    const std::u16string_view start = range.substr(0, to);
    std::u16string_view limit = range.substr(to + 3);
    std::u16string_view step = u"1";
    const std::size_t stepAt = FindHeadKeyword(limit, u"STEP", false);
    if (stepAt != std::u16string_view::npos) {
      step = limit.substr(stepAt + 4);
      limit = limit.substr(0, stepAt - 1);
    }
    const Index next = analysis_.ForEnd(at);
    if (analysis_.NextTrailingBetween(at, analysis_.SearchLimit(at, next)) > 0) return Error(MsgId::BlockNextTrailing);
    if (next == kNone) return Error(MsgId::BlockNoNext);
    std::u16string text = marker::Head(marker::kFor);
    for (std::u16string_view field : {variable, start, limit, step}) {
      text.append(field);
      text.push_back(u'`');
    }
    AppendNumber(text, Distance(next, at));
    return text;
  }

  std::u16string MarkWhile(Index at, std::u16string_view rest) {
    const Index wend = analysis_.WhileEnd(at);
    if (wend == kNone) return Error(MsgId::BlockNoWend);
    std::u16string text = marker::Head(marker::kWhile);
    text.append(rest);
    text.push_back(u'`');
    AppendNumber(text, Distance(wend, at));
    return text;
  }

  std::u16string MarkRepeat(Index at, std::u16string_view rest) {
    if (!rest.empty()) return Error(MsgId::BlockRepeatTrailing);
    const Index until = analysis_.RepeatEnd(at);
    if (until == kNone) return Error(MsgId::BlockNoUntil);
    const std::u16string_view untilText = statements_[static_cast<std::size_t>(until)];
    std::u16string text = marker::Head(marker::kRepeat);
    text.append(TrimBlanks(untilText.substr(FirstWord(untilText).size())));
    text.push_back(u'`');
    AppendNumber(text, Distance(until, at));
    return text;
  }

  std::u16string MarkSelect(Index at, std::u16string_view rest) {
    const SelectForm& form = analysis_.Select(at);
    if (form.error) return Error(*form.error);
    std::u16string text = marker::Head(marker::kSelect);
    text.append(rest);
    text.append(form.entries);
    return text;
  }

  std::u16string MarkTry(Index at, std::u16string_view rest) {
    if (!rest.empty()) return Error(MsgId::BlockTryTrailing);
    const Index handler = analysis_.HandlerOf(at);
    if (handler == kNone) return Error(MsgId::BlockNoHandler);
    if (analysis_.BlockBalanceBetween(at, handler) != 0) return Error(MsgId::BlockTryStepsOver);
    const Index endtry = analysis_.EndtryOf(handler);
    if (endtry == kNone) return Error(MsgId::BlockNoEndtry);
    if (analysis_.BlockBalanceBetween(handler, endtry) != 0) return Error(MsgId::BlockHandlerStepsOver);
    partner_[static_cast<std::size_t>(handler)] = 1;
    partner_[static_cast<std::size_t>(endtry)] = 1;
    std::u16string text = marker::Head(marker::kTry);
    text.push_back(analysis_.IsFinally(handler) ? u'0' : u'1');
    text.push_back(u' ');
    AppendNumber(text, Distance(handler, at));
    text.push_back(u' ');
    AppendNumber(text, Distance(endtry, handler));
    return text;
  }

  std::vector<std::u16string>& statements_;
  Language language_;
  Analysis analysis_;
  std::vector<std::uint8_t> partner_;  // handlers and ENDTRYs claimed by a TRY so far
};

}  // namespace

void MarkBlockStructure(std::vector<std::u16string>& statements, Language language) {
  BlockPass pass(statements, language);
  pass.Run();
}

}  // namespace kobu
