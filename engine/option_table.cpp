/*
 * Applies an OPTION statement's items to ScriptOptions. The text is split at commas. A bare name
 * sets a bool member through a pointer-to-member, and a KEY=value item goes to a handler from
 * kKeyedOptions. Handlers get the shared item list and cursor, so POSITION and DEFAULTFONT can
 * take the following item when the split has cut their two numbers apart.
 */
#include "engine/option_table.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/escapes.h"
#include "engine/numeric_text.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

struct FlagOption {
  std::u16string_view name;
  bool ScriptOptions::*flag;
};

constexpr std::array<FlagOption, 6> kFlagOptions{{
    {u"EXPLICIT", &ScriptOptions::explicitDeclarations},
    {u"SAMESTR", &ScriptOptions::sameString},
    {u"OPTPUBLIC", &ScriptOptions::optPublic},
    {u"OPTFINALLY", &ScriptOptions::optFinally},
    {u"SPECIALCHAR", &ScriptOptions::specialChar},
    {u"ROUNDVALUE", &ScriptOptions::roundValue},
}};

// A keyed item's value, plus the items that follow it: POSITION and DEFAULTFONT
// write their second number after a comma, which the list split has already cut.
struct KeyedItem {
  std::u16string value;
  const std::vector<std::u16string>* items;
  std::size_t* next;  // index of the item after this one; a handler may consume it
};

using KeyedHandler = bool (*)(KeyedItem& item, ScriptOptions& options);

std::u16string Unquote(std::u16string_view text) {
  text = TrimBlanks(text);
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') text = text.substr(1, text.size() - 2);
  return std::u16string(text);
}

// wholeOnly rejects 2.5; otherwise the fraction is truncated toward zero (-2.7 gives -2). Values
// outside the int32 range fail instead of wrapping.
bool ReadInteger(std::u16string_view text, std::int32_t& out, bool wholeOnly) {
  double number = 0;
  if (!IsNumericText(text) || !TryTextToNumber(TrimBlanks(text), number)) return false;
  if (wholeOnly && std::trunc(number) != number) return false;
  if (number > 2147483647.0 || number < -2147483648.0) return false;
  out = static_cast<std::int32_t>(std::trunc(number));
  return true;
}

// The second half of a pair: after a comma inside the value, else the next item.
bool TakeSecond(KeyedItem& item, std::u16string& first, std::u16string& second) {
  // If the value still holds a comma, both halves come from it. Otherwise the next list item is
  // the second half, and advancing the shared cursor keeps ApplyOptionList from reading that item
  // as an option of its own.
  if (CountOutside(u',', item.value) > 0) {
    second = item.value;
    first = SplitAt(second, u',', true);
    return true;
  }
  first = item.value;
  if (*item.next >= item.items->size()) return false;
  second = std::u16string(TrimBlanks((*item.items)[*item.next]));
  ++*item.next;
  return true;
}

bool DialogTitle(KeyedItem& item, ScriptOptions& options) {
  // The title is shown as it is, so its escapes are expanded once here.
  std::u16string title = Unquote(item.value);
  ExpandEscapes(title, options.specialChar);
  options.dialogTitle = std::move(title);
  return true;
}

bool LogFile(KeyedItem& item, ScriptOptions& options) {
  std::int32_t mode = 0;
  if (!ReadInteger(item.value, mode, false)) return false;
  // Any int32 is stored. WriteLog treats 1 as no logging, 2 as no time stamp, 3 as a stamp with
  // seconds, and anything else as minutes.
  options.logFileMode = mode;
  return true;
}

bool LogPath(KeyedItem& item, ScriptOptions& options) {
  std::u16string path = Unquote(item.value);
  if (TrimBlanks(path).empty()) return false;
  options.logPath = std::move(path);
  return true;
}

bool LogLines(KeyedItem& item, ScriptOptions& options) {
  std::int32_t lines = 0;
  // Range is not checked here: LogLineLimit turns values below 1 into 200 and caps values at
  // 32000.
  if (!ReadInteger(item.value, lines, true)) return false;
  options.logLines = lines;
  return true;
}

bool DefaultFont(KeyedItem& item, ScriptOptions& options) {
  std::u16string name;
  std::u16string size;
  if (!TakeSecond(item, name, size)) return false;
  FontOption font;
  font.name = Unquote(name);
  // font is assigned only after both parts have been read, so a bad size leaves the earlier
  // defaultFont unchanged.
  if (!ReadInteger(size, font.size, false)) return false;
  options.defaultFont = std::move(font);
  return true;
}

bool Position(KeyedItem& item, ScriptOptions& options) {
  std::u16string x;
  std::u16string y;
  if (!TakeSecond(item, x, y)) return false;
  ScreenPoint point;
  if (!ReadInteger(x, point.x, false) || !ReadInteger(y, point.y, false)) return false;
  options.position = point;
  return true;
}

struct KeyedOption {
  std::u16string_view name;
  KeyedHandler handler;
};

constexpr std::array<KeyedOption, 6> kKeyedOptions{{
    {u"DLGTITLE", &DialogTitle},
    {u"LOGFILE", &LogFile},
    {u"LOGPATH", &LogPath},
    {u"LOGLINES", &LogLines},
    {u"DEFAULTFONT", &DefaultFont},
    {u"POSITION", &Position},
}};

std::vector<std::u16string> SplitItems(std::u16string_view list) {
  std::vector<std::u16string> items;
  std::u16string rest(list);
  while (!rest.empty()) items.push_back(CutToken(rest, u",", false, true));
  return items;
}

}  // namespace

bool ApplyOptionList(std::u16string_view list, ScriptOptions& options) {
  std::vector<std::u16string> items = SplitItems(list);
  if (items.empty()) return false;
  std::size_t next = 0;
  while (next < items.size()) {
    std::u16string_view item = TrimBlanks(items[next]);
    ++next;
    std::size_t equals = QuotedPos(u"=", item);
    // QuotedPos answers a 1-based position, or 0 when there is no '='. For "LOGLINES=500", equals
    // is 9, the key is the first 8 characters and substr(9) gives "500".
    std::u16string_view key = TrimBlanks(equals == 0 ? item : item.substr(0, equals - 1));
    bool known = false;
    if (equals == 0) {
      for (const FlagOption& flag : kFlagOptions) {
        if (flag.name == key) {
          options.*flag.flag = true;
          known = true;
          break;
        }
      }
    } else {
      for (const KeyedOption& keyed : kKeyedOptions) {
        if (keyed.name != key) continue;
        // The value is trimmed but keeps its quotes; handlers that need it unquoted call Unquote.
        KeyedItem value{std::u16string(TrimBlanks(item.substr(equals))), &items, &next};
        if (!keyed.handler(value, options)) return false;
        known = true;
        break;
      }
    }
    if (!known) return false;
  }
  return true;
}

ScreenPoint PlaceLogWindow(ScreenPoint stop, std::int32_t stopHeight, std::int32_t logHeight, ScreenRect desktop) {
  ScreenPoint log{stop.x, stop.y - logHeight};
  // Example: stop at y 50, stopHeight 30, logHeight 200: 50 < 200, so the log goes below at y 80.
  // With stop.y 400 it goes above at y 200.
  if (stop.y < logHeight) log.y = stop.y + stopHeight;
  if (log.x < desktop.left) log.x = desktop.left;
  if (log.y < desktop.top) log.y = desktop.top;
  if (log.x >= desktop.right) log.x = desktop.right - 20;
  if (log.y >= desktop.bottom) log.y = desktop.bottom - 20;
  return log;
}

}  // namespace kobu
