/*
 * Tests TextKeyedCache, which maps text keys to values filled on first use by a function the
 * caller gives. Each entry keeps its own copy of the key, so a value holding a view into the key
 * stays valid after the caller's text changes. An entry keeps its address as more entries are
 * added. Once kMaxEntries entries exist, a new key is filled into the caller's spare value
 * instead. Clear lets keys be stored again, and a key whose fill threw is filled anew on the next
 * Get.
 */
#include "engine/text_keyed_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kobu {

namespace {

struct Parsed {
  std::u16string_view view;  // into the key, as the engine's parsed names keep it
  int fills = 0;
};

}  // namespace

TEST(TextKeyedCache, MakesEachTextOnceAndKeepsItsAddress) {
  TextKeyedCache<Parsed> cache;
  int made = 0;
  const auto fill = [&](Parsed& value, std::u16string_view key) {
    value.view = key;
    value.fills = ++made;
  };
  Parsed spare;
  std::u16string text = u"A[I]";
  const Parsed& first = cache.Get(text, spare, fill);
  text = u"B[J]";  // the caller's text may change: the entry keeps its own copy
  for (int i = 0; i < 100; ++i) cache.Get(u"X" + std::u16string(1, static_cast<char16_t>(u'0' + i)), spare, fill);
  const Parsed& again = cache.Get(u"A[I]", spare, fill);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.fills, 1);
  EXPECT_EQ(again.view, u"A[I]");
  EXPECT_EQ(made, 101);
}

TEST(TextKeyedCache, MakesValuesInTheSpareWhenFull) {
  TextKeyedCache<Parsed> cache;
  const auto fill = [](Parsed& value, std::u16string_view key) { value.view = key; };
  Parsed spare;
  for (std::size_t i = 0; i < TextKeyedCache<Parsed>::kMaxEntries; ++i) {
    const std::string digits = std::to_string(i);
    cache.Get(u"N" + std::u16string(digits.begin(), digits.end()), spare, fill);
  }
  const std::u16string extra = u"extra";
  const Parsed& value = cache.Get(extra, spare, fill);
  EXPECT_EQ(&value, &spare);
  EXPECT_EQ(value.view, u"extra");
  cache.Clear();
  Parsed other;
  EXPECT_NE(&cache.Get(extra, other, fill), &other);
}

TEST(TextKeyedCache, ForgetsAnEntryWhoseFillThrew) {
  TextKeyedCache<Parsed> cache;
  Parsed spare;
  EXPECT_THROW(cache.Get(u"bad", spare, [](Parsed&, std::u16string_view) { throw 1; }), int);
  int made = 0;
  cache.Get(u"bad", spare, [&](Parsed&, std::u16string_view) { ++made; });
  EXPECT_EQ(made, 1);
}

}  // namespace kobu
