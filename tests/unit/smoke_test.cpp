/*
 * Checks that NameList's Find returns the index in the order of Add, or -1 when the name is
 * absent.
 */
#include <gtest/gtest.h>

#include "engine/name_list.h"

namespace kobu {

TEST(NameList, FindsNamesWithoutRegardToCase) {
  NameList names;
  names.Add(u"Main");
  names.Add(u"other");
  EXPECT_EQ(names.Find(u"MAIN"), 0);
  EXPECT_EQ(names.Find(u"OTHER"), 1);
  EXPECT_EQ(names.Find(u"none"), -1);
  // Passing true makes the match case-sensitive.
  NameList exact(true);
  exact.Add(u"Main");
  EXPECT_EQ(exact.Find(u"MAIN"), -1);
}

}  // namespace kobu
