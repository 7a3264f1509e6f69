#include "engine/name_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kobu {

namespace {

std::u16string NameNumber(int i) { return u"Name" + std::u16string(1, static_cast<char16_t>(u'A' + i)); }

}  // namespace

// Short lists are scanned and long ones indexed: both must answer alike,
// also for the names added before the index was built.
TEST(NameList, AnswersAlikeBelowAndAboveTheIndexThreshold) {
  for (int count : {1, 8, 9, 30}) {
    SCOPED_TRACE(count);
    NameList names;
    NameList exact(true);
    for (int i = 0; i < count; ++i) {
      names.Add(NameNumber(i));
      exact.Add(NameNumber(i));
    }
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(names.Find(NameNumber(i)), i);
      EXPECT_EQ(names.Find(ToUpperAscii(NameNumber(i))), i);
      EXPECT_EQ(exact.Find(NameNumber(i)), i);
      EXPECT_EQ(exact.Find(ToUpperAscii(NameNumber(i))), -1);
    }
    EXPECT_EQ(names.Find(u"Name!"), -1);
    EXPECT_EQ(names.Find(u""), -1);
  }
}

TEST(NameList, FindsTheFirstOfRepeatedNames) {
  for (int filler : {0, 10}) {
    SCOPED_TRACE(filler);
    NameList names;
    for (int i = 0; i < filler; ++i) names.Add(NameNumber(i));
    names.Add(u"dup");
    names.Add(u"DUP");
    EXPECT_EQ(names.Find(u"Dup"), filler);
    EXPECT_EQ(names.Count(), filler + 2);
    names.Clear();
    EXPECT_EQ(names.Find(u"dup"), -1);
    names.Add(u"x");
    EXPECT_EQ(names.Find(u"X"), 0);
  }
}

// Non-ASCII letters keep their case: only ASCII folds.
TEST(NameList, FoldsOnlyAsciiCase) {
  NameList names;
  names.Add(u"\u00e4bc");
  EXPECT_EQ(names.Find(u"\u00e4BC"), 0);
  EXPECT_EQ(names.Find(u"\u00c4BC"), -1);
}

}  // namespace kobu
