/*
 * Tests the script variable store. It covers the TSZHash table behind HASHTBL, array declaration
 * and element access with their error messages, special names, hash access through indexed names,
 * the DIM statement, and the lookup of globals, module members, constants and text blocks.
 * VariablesTest builds a TUScript on a TestHost with a fake library whose numeric constants come
 * from TestNumericConstant. It reads and writes names through GetValue and SetValue on a local
 * frame. Errors arrive as host messages and set RunFailed, which TakeError reads and resets so
 * each step starts clean.
 */
#include "engine/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/hash_table.h"
#include "fake_library.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

// Constant lookup for the fake library: each HASH_ name maps to its listed number, and any other
// name gets -888888.
double TestNumericConstant(std::u16string_view name) {
  if (name == u"HASH_KEY") return 101;
  if (name == u"HASH_VAL") return 102;
  if (name == u"HASH_EXISTS") return 103;
  if (name == u"HASH_REMOVE") return 104;
  if (name == u"HASH_REMOVEALL") return 901;
  if (name == u"HASH_CASECARE") return 4096;
  if (name == u"HASH_SORT") return 8192;
  return -888888;
}

class VariablesTest : public ::testing::Test {
 protected:
  explicit VariablesTest(Language language = Language::English) : engine_(host_, language) {
    // The fake library is set before any step, so constants used in indexes, such as HASH_KEY,
    // resolve through TestNumericConstant.
    testing::UseFakeLibrary(engine_).numeric = TestNumericConstant;
  }

  ScriptValue Get(std::u16string_view name) { return engine_.GetValue(name, frame_); }
  // Passes false for both the flat and the no-auto-declare flags, so writing an unknown scalar
  // name declares it.
  void Set(std::u16string_view name, const ScriptValue& value) { engine_.SetValue(name, value, false, false, frame_); }
  double Number(std::u16string_view name) { return Get(name).NumberValue(); }
  std::u16string Text(std::u16string_view name) { return ValueToText(Get(name)); }

  // The one error the last step reported (without the location that the error
  // path adds after a line break); clears it for the next step.
  std::u16string TakeError() {
    EXPECT_TRUE(engine_.RunFailed);
    EXPECT_EQ(host_.messages.size(), 1u);
    std::u16string message = host_.messages.empty() ? u"" : platform::Utf8ToWide(host_.messages.back().text);
    // Keeps only the part before the first CR or LF, dropping the location the error path appends.
    message = message.substr(0, message.find_first_of(u"\r\n"));
    host_.messages.clear();
    // Both RunFailed and the frame's exitFlag are cleared, because a failed run refuses every
    // later read and write.
    engine_.RunFailed = false;
    frame_.exitFlag = false;
    return message;
  }
  void ExpectNoError() {
    EXPECT_FALSE(engine_.RunFailed);
    EXPECT_TRUE(host_.messages.empty()) << host_.messages.front().text;
  }

  testing::TestHost host_;
  TUScript engine_;
  // One local frame per test. Declared variables get slots in declaration order, and
  // variableNames.Find returns the slot that indexes variableValues and variableBounds.
  THensuFmt frame_;
};

class VariablesJapaneseTest : public VariablesTest {
 protected:
  VariablesJapaneseTest() : VariablesTest(Language::Japanese) {}
};

// ---- TSZHash

TEST(TSZHashTest, BucketCountFollowsThePrimeRule) {
  // 1023 drops to 1021, a prime such as 1021 stays, and 4 rises to 5. A table constructed with
  // options 0 gets 1021 buckets.
  EXPECT_EQ(TSZHash::AdjustToPrime(1023), 1021);
  EXPECT_EQ(TSZHash::AdjustToPrime(1021), 1021);
  EXPECT_EQ(TSZHash::AdjustToPrime(4), 5);
  EXPECT_EQ(TSZHash::AdjustToPrime(25), 23);    // from 24 - 1: 25 is tested first, then 23
  EXPECT_EQ(TSZHash::AdjustToPrime(119), 127);  // neither 121 = 11 * 11 nor 119 = 7 * 17; then 127
  EXPECT_EQ(TSZHash(0).BucketCount(), 1021);
}

TEST(TSZHashTest, KindTwoRotatesAndXorsTheUtf8Bytes) {
  // Kind 2 rotates the running 32-bit hash left by 5 before XORing each byte, so AB gives 0x41
  // shifted by 5 XOR 0x42. Kinds 1 and 3 multiply by 43 and 31 instead. Keys are hashed as UTF-8,
  // and ToUtf8Bytes uses four bytes for a character outside the BMP.
  EXPECT_EQ(TSZHash::HashBytes("", 2), 0u);
  EXPECT_EQ(TSZHash::HashBytes("AB", 2), (0x41u << 5) ^ 0x42u);
  // After 32 rotations by 5 bits the first byte is back where it started.
  std::string many(33, '\0');
  many[0] = '\x01';
  EXPECT_EQ(TSZHash::HashBytes(many, 2), 1u);
  EXPECT_EQ(TSZHash::HashBytes("AB", 1), (0x41u * 43) ^ 0x42u);
  EXPECT_EQ(TSZHash::HashBytes("AB", 3), (0x41u * 31) ^ 0x42u);
  EXPECT_EQ(ToUtf8Bytes(u"\u3042"), "\xE3\x81\x82");
  EXPECT_EQ(ToUtf8Bytes(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(TSZHashTest, PutFindRemoveKeepInsertionOrder) {
  TSZHash table;
  // Put returns 1 for a new key and 0 when it replaces a value. Without the case option, B matches
  // b: the stored key keeps its first spelling and the value becomes 3. Keys are listed in
  // insertion order, and Remove returns false once a key is gone.
  EXPECT_EQ(table.Put(u"b", ScriptValue::Number(1)), 1);
  EXPECT_EQ(table.Put(u"a", ScriptValue::Number(2)), 1);
  EXPECT_EQ(table.Put(u"B", ScriptValue::Number(3)), 0);  // same key without HASH_CASECARE
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.KeyAt(0), u"b");  // the key as first written
  EXPECT_EQ(table.KeyAt(1), u"a");
  EXPECT_EQ(table.ValueAt(0)->NumberValue(), 3);
  EXPECT_TRUE(table.Remove(u"A"));
  EXPECT_FALSE(table.Remove(u"a"));
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Find(u"a"), nullptr);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Find(u"b"), nullptr);
}

TEST(TSZHashTest, SortAndCaseOptions) {
  // With kHashSort, keys are listed in sorted order with case ignored, so Apple comes before
  // apple2, and the non-ASCII key comes last. Removing fig moves pear to index 2.
  TSZHash sorted(kHashSort);
  for (const char16_t* key : {u"pear", u"Apple", u"fig", u"apple2", u"\u3042"}) sorted.Put(key, ScriptValue());
  std::vector<std::u16string> keys;
  for (int i = 0; i < sorted.Count(); ++i) keys.push_back(sorted.KeyAt(i));
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Apple", u"apple2", u"fig", u"pear", u"\u3042"}));
  EXPECT_TRUE(sorted.Remove(u"FIG"));
  EXPECT_EQ(sorted.KeyAt(2), u"pear");

  // With kHashCaseCare as well, abc and ABC are separate keys and Find needs the exact spelling.
  TSZHash exact(kHashCaseCare | kHashSort);
  EXPECT_EQ(exact.Put(u"abc", ScriptValue::Number(1)), 1);
  EXPECT_EQ(exact.Put(u"ABC", ScriptValue::Number(2)), 1);
  EXPECT_EQ(exact.Count(), 2);
  EXPECT_EQ(exact.Find(u"abc")->NumberValue(), 1);
  EXPECT_EQ(exact.Find(u"Abc"), nullptr);
  EXPECT_TRUE(exact.Remove(u"abc"));
  EXPECT_EQ(exact.KeyAt(0), u"ABC");

  // Letters beyond ASCII fold too unless the table is case-sensitive.
  TSZHash folded;
  folded.Put(u"\u00E9t\u00E9", ScriptValue::Number(1));
  EXPECT_NE(folded.Find(u"\u00C9T\u00C9"), nullptr);
}

TEST(TSZHashTest, ManyKeysShareBucketsCorrectly) {
  TSZHash table;
  // Every seventh of the 5000 keys is looked up with an upper-case K, which also exercises case
  // folding. The last key stays at index 4999 in insertion order.
  for (int i = 0; i < 5000; ++i) table.Put(std::u16string(u"k") + NumberToText(i), ScriptValue::Number(i));
  EXPECT_EQ(table.Count(), 5000);
  for (int i = 0; i < 5000; i += 7) {
    ASSERT_NE(table.Find(std::u16string(u"K") + NumberToText(i)), nullptr);
    EXPECT_EQ(table.Find(std::u16string(u"K") + NumberToText(i))->NumberValue(), i);
  }
  EXPECT_EQ(table.KeyAt(4999), u"k4999");
}

// Removing from a crowded bucket must leave every other key of it findable
// under its own value, and a key put again after its removal is new.
TEST(TSZHashTest, RemovalsInCrowdedBucketsKeepTheRestFindable) {
  TSZHash table;
  const auto key = [](int i) { return std::u16string(u"key") + NumberToText(i); };
  // Every third of 6000 keys is removed, then all 6000 are checked. Putting key3 again returns 1
  // because it is new, while key4 returns 0 because its value is replaced. After Clear, key4
  // counts as new again.
  for (int i = 0; i < 6000; ++i) table.Put(key(i), ScriptValue::Number(i));
  for (int i = 0; i < 6000; i += 3) ASSERT_TRUE(table.Remove(key(i))) << i;
  EXPECT_EQ(table.Count(), 4000);
  for (int i = 0; i < 6000; ++i) {
    const ScriptValue* value = table.Find(key(i));
    if (i % 3 == 0) {
      EXPECT_EQ(value, nullptr) << i;
    } else {
      ASSERT_NE(value, nullptr) << i;
      EXPECT_EQ(value->NumberValue(), i);
    }
  }
  EXPECT_EQ(table.Put(key(3), ScriptValue::Number(-3)), 1);
  EXPECT_EQ(table.Put(key(4), ScriptValue::Number(-4)), 0);
  EXPECT_EQ(table.Find(key(4))->NumberValue(), -4);
  table.Clear();
  EXPECT_EQ(table.Find(key(4)), nullptr);
  EXPECT_EQ(table.Put(key(4), ScriptValue()), 1);
}

// ---- variables and arrays

TEST_F(VariablesTest, TwoDimensionalArrayIsRowMajor) {
  // A[2][3] has bounds 0..2 and 0..3, so 3 * 4 = 12 elements stored row-major. A[1][2] sits at 1 *
  // 4 + 2 = 6 and A[2][3] at 2 * 4 + 3 = 11. Indexes may be written as [1][2] or [1, 2].
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2][3]", frame_));
  ASSERT_EQ(frame_.variableValues[0].size(), 12u);
  Set(u"A[1][2]", ScriptValue::Number(7));
  EXPECT_EQ(frame_.variableValues[0][6].NumberValue(), 7);
  EXPECT_EQ(Number(u"A[1, 2]"), 7);
  Set(u"A[2, 3]", ScriptValue::Number(9));
  EXPECT_EQ(frame_.variableValues[0][11].NumberValue(), 9);
  EXPECT_EQ(Number(u"A[ 1.9 ][2]"), 7);  // fractional indexes truncate
  ExpectNoError();
}

TEST_F(VariablesTest, ArrayBoundsAndDimensionErrors) {
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2]", frame_));
  ASSERT_TRUE(engine_.DeclareVariable(u"M[1][1]", frame_));
  struct Case {
    const char16_t* access;
    const char16_t* message;
  };
  // Each bad read returns 0 and reports one message naming the variable. An index above the bound
  // or below 0 exceeds the array, and a different number of indexes from the dimensions is a
  // mismatch. A bare array name is refused in a read.
  const Case cases[] = {
      {u"A[3]", u"It exceeded arrangement: A"},
      {u"A[-1]", u"It exceeded arrangement: A"},
      {u"A[1][0]", u"Dimension isn't suitable: A"},
      {u"M[1]", u"Dimension isn't suitable: M"},  // fewer indexes than dimensions are rejected
      {u"M[0][2]", u"It exceeded arrangement: M"},
      {u"A", u"It is an array: A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.access, c.access + std::char_traits<char16_t>::length(c.access)));
    EXPECT_EQ(Get(c.access).NumberValue(), 0);
    EXPECT_EQ(TakeError(), c.message);
  }
  Set(u"A[3]", ScriptValue::Number(1));
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: A");
  Set(u"M[1]", ScriptValue::Number(1));
  EXPECT_EQ(TakeError(), u"Dimension isn't suitable: M");
  // The failed writes left every element of M empty.
  for (const auto& value : frame_.variableValues[1]) EXPECT_TRUE(value.IsEmpty());
}

TEST_F(VariablesJapaneseTest, MessagesInJapanese) {
  // The same failures as in the English tests, plus an undefined name and a write to an undeclared
  // array, produce the Japanese messages.
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2]", frame_));
  Get(u"A[3]");
  EXPECT_EQ(TakeError(), u"変数: A 配列をオーバーしてます");
  Get(u"A[0][0]");
  EXPECT_EQ(TakeError(), u"変数: A 次元数が合いません");
  Get(u"A");
  EXPECT_EQ(TakeError(), u"配列です: A");
  Get(u"NOPE");
  EXPECT_EQ(TakeError(), u"変数: NOPE が定義されていません");
  Set(u"NEW[1]", ScriptValue::Number(1));
  EXPECT_EQ(TakeError(), u"NEW：宣言のない配列です");
}

TEST_F(VariablesTest, ParamStrOutOfRangeIsQuietlyEmpty) {
  // PARAM_STR is filled with ArrayAppend. Indexes outside it read as empty without an error,
  // unlike declared arrays.
  engine_.ArrayAppend(u"PARAM_STR", ScriptValue::Wide(u"a"), frame_);
  engine_.ArrayAppend(u"PARAM_STR", ScriptValue::Wide(u"b"), frame_);
  EXPECT_EQ(Text(u"PARAM_STR[1]"), u"b");
  EXPECT_TRUE(Get(u"PARAM_STR[5]").IsEmpty());
  EXPECT_TRUE(Get(u"PARAM_STR[-1]").IsEmpty());
  ExpectNoError();
}

TEST_F(VariablesTest, UndeclaredNamesAndAutoDeclaration) {
  // Reading an unknown name fails, but writing one declares it, here in slot 0. Writing an element
  // of an undeclared array fails. The no-auto-declare flag turns the scalar write into an error
  // and leaves no slot, so Find returns -1.
  Get(u"X");
  EXPECT_EQ(TakeError(), u"It isn't defined: X");
  Set(u"X", ScriptValue::Number(5));
  ExpectNoError();
  EXPECT_EQ(frame_.variableNames.Find(u"X"), 0);
  EXPECT_EQ(Number(u"X"), 5);
  Set(u"Y[1]", ScriptValue::Number(5));
  EXPECT_EQ(TakeError(), u"Y: Array without declaration");
  engine_.SetValue(u"Z", ScriptValue::Number(1), false, /*noAutoDeclare=*/true, frame_);
  EXPECT_EQ(TakeError(), u"It isn't defined: Z");
  EXPECT_EQ(frame_.variableNames.Find(u"Z"), -1);
  // Nothing is read or written once the run has failed.
  engine_.RunFailed = true;
  Set(u"X", ScriptValue::Number(6));
  // While RunFailed is set, the write of 6 is dropped and the read gives 0, so X still holds 5
  // afterwards.
  EXPECT_EQ(Get(u"X").NumberValue(), 0);
  engine_.RunFailed = false;
  EXPECT_EQ(Number(u"X"), 5);
}

TEST_F(VariablesTest, SpecialNames) {
  // TRUE is an Int16 1 like Bool, HASH_SORT comes from the fake constant table, and TRY_ERRMSG
  // reads the frame's tryMessage.
  EXPECT_EQ(Get(u"TRUE").Kind(), ValueKind::Int16);
  EXPECT_EQ(Number(u"TRUE"), 1);
  EXPECT_EQ(Number(u"FALSE"), 0);
  EXPECT_TRUE(Get(u"NULL").IsNull());
  EXPECT_TRUE(Get(u"NOTHING").IsNothing());
  EXPECT_TRUE(Get(u"EMPTY").IsEmpty());
  EXPECT_EQ(Number(u"G_IMG_X"), -999999);
  EXPECT_EQ(Number(u"HASH_SORT"), 8192);
  frame_.tryMessage = u"boom";
  EXPECT_EQ(Text(u"TRY_ERRMSG"), u"boom");
  // 2024-02-29 13:05:09.045 is day 45351 after 1899-12-30; a Thursday.
  frame_.time = 45351 + (13 * 3600 + 5 * 60 + 9 + 0.045) / 86400.0;
  // The G_TIME_ names split frame_.time: ZZ is the milliseconds (45) and WW is 4 for this
  // Thursday. Names ending in 2 are zero-padded texts, with ZZ2 three digits wide.
  EXPECT_EQ(Number(u"G_TIME_YY"), 2024);
  EXPECT_EQ(Get(u"G_TIME_MM").Kind(), ValueKind::Int16);
  EXPECT_EQ(Number(u"G_TIME_DD"), 29);
  EXPECT_EQ(Number(u"G_TIME_HH"), 13);
  EXPECT_EQ(Number(u"G_TIME_ZZ"), 45);
  EXPECT_EQ(Number(u"G_TIME_WW"), 4);
  EXPECT_EQ(Text(u"G_TIME_YY2"), u"24");
  EXPECT_EQ(Text(u"G_TIME_MM2"), u"02");
  EXPECT_EQ(Text(u"G_TIME_NN2"), u"05");
  EXPECT_EQ(Text(u"G_TIME_ZZ2"), u"045");
  ExpectNoError();
}

TEST_F(VariablesTest, ReDeclarationResizesArrays) {
  // Declaring A again with a larger bound keeps existing elements. A[4] gives 5 slots and A[0]
  // shrinks to one, after which A[4] exceeds the array. Redeclaring an existing scalar as an array
  // leaves it a scalar.
  ASSERT_TRUE(engine_.DeclareVariable(u"A[1]", frame_));
  Set(u"A[1]", ScriptValue::Number(3));
  ASSERT_TRUE(engine_.DeclareVariable(u"A[4]", frame_));
  EXPECT_EQ(frame_.variableValues[0].size(), 5u);
  EXPECT_EQ(Number(u"A[1]"), 3);
  Set(u"A[4]", ScriptValue::Number(4));
  ASSERT_TRUE(engine_.DeclareVariable(u"A[0]", frame_));
  EXPECT_EQ(frame_.variableValues[0].size(), 1u);
  Get(u"A[4]");
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: A");
  // An existing scalar stays a scalar.
  Set(u"S", ScriptValue::Number(2));
  ASSERT_TRUE(engine_.DeclareVariable(u"S[3]", frame_));
  EXPECT_EQ(Number(u"S"), 2);
  // Bounds that no storage can hold are refused.
  EXPECT_FALSE(engine_.DeclareVariable(u"B[100000][100000]", frame_));
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: B");
  EXPECT_FALSE(engine_.DeclareVariable(u"C[-2]", frame_));
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: C");
  // Seventeen dimensions are refused, while sixteen are accepted in the next test.
  EXPECT_FALSE(engine_.DeclareVariable(u"D[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", frame_));
  EXPECT_EQ(TakeError(), u"Dimension isn't suitable: D");
}

TEST_F(VariablesTest, SixteenDimensionsWork) {
  // Sixteen dimensions of bound 1 give 2^16 = 65536 elements, and the all-ones index is the last
  // one, 65535.
  ASSERT_TRUE(engine_.DeclareVariable(u"D[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", frame_));
  EXPECT_EQ(frame_.variableValues[0].size(), 65536u);
  Set(u"D[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]", ScriptValue::Number(1));
  EXPECT_EQ(frame_.variableValues[0][65535].NumberValue(), 1);
  ExpectNoError();
}

TEST_F(VariablesTest, FlatWritesAndEmptyArrays) {
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2][1]", frame_));
  // With flat true, the single index addresses storage directly. A[2][1] holds 3 * 2 = 6 elements,
  // so index 5 is the last and 6 exceeds; this message names no variable.
  engine_.SetValue(u"A[5]", ScriptValue::Number(5), /*flat=*/true, false, frame_);
  EXPECT_EQ(frame_.variableValues[0][5].NumberValue(), 5);
  engine_.SetValue(u"A[6]", ScriptValue::Number(6), true, false, frame_);
  EXPECT_EQ(TakeError(), u"It exceeded arrangement");
  // An array with no elements has no element 0 to replace.
  engine_.ArrayReset(u"E", frame_);
  Set(u"E", ScriptValue::Number(1));
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: E");
}

TEST_F(VariablesTest, ArrayResetAndAppend) {
  // ArrayReset leaves a one-dimensional array with bound -1 and no elements. Each ArrayAppend
  // raises the bound by one, so two appends give bound 1.
  engine_.ArrayReset(u"LIST", frame_);
  const int slot = frame_.variableNames.Find(u"LIST");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(frame_.variableBounds[slot], std::vector<std::int32_t>{-1});
  EXPECT_TRUE(frame_.variableValues[slot].empty());
  engine_.ArrayAppend(u"LIST", ScriptValue::Wide(u"x"), frame_);
  engine_.ArrayAppend(u"LIST", ScriptValue::Wide(u"y"), frame_);
  EXPECT_EQ(frame_.variableBounds[slot], std::vector<std::int32_t>{1});
  EXPECT_EQ(Text(u"LIST[1]"), u"y");
  engine_.ArrayReset(u"LIST", frame_);
  EXPECT_EQ(frame_.variableBounds[slot], std::vector<std::int32_t>{-1});
  // A scalar or a two-dimensional array becomes a fresh list.
  ASSERT_TRUE(engine_.DeclareVariable(u"M[1][1]", frame_));
  engine_.ArrayAppend(u"M", ScriptValue::Number(3), frame_);
  EXPECT_EQ(Number(u"M[0]"), 3);
  ExpectNoError();
}

TEST_F(VariablesTest, ForeignArraysHeldInScalars) {
  ScriptArray grid;
  // A ScriptArray held in a scalar keeps its own bounds, given as start and count pairs. G[2][1]
  // is therefore at (2 - 1) * 3 + 1 = 4, and writes through the name land in the array. An index
  // below a start exceeds, too few indexes mismatch, and indexing a number scalar is a dimension
  // error.
  grid.bounds = {{1, 2}, {0, 3}};  // rows 1..2, columns 0..2
  for (int i = 0; i < 6; ++i) grid.elements.push_back(ScriptValue::Number(i));
  Set(u"G", ScriptValue::Array(grid));
  EXPECT_EQ(Number(u"G[2][1]"), 4);
  Set(u"G[1, 2]", ScriptValue::Wide(u"w"));
  EXPECT_EQ(Text(u"G[1][2]"), u"w");
  ExpectNoError();
  Get(u"G[0][0]");
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: G");
  Get(u"G[1]");
  EXPECT_EQ(TakeError(), u"Dimension isn't suitable: G");
  Set(u"N", ScriptValue::Number(1));
  Get(u"N[0]");
  EXPECT_EQ(TakeError(), u"Dimension isn't suitable: N");
  ScriptArray wide;
  wide.bounds.assign(5, {0, 1});
  wide.elements.resize(1);
  Set(u"W", ScriptValue::Array(wide));
  // W is refused with a dimension message even though five indexes match its five dimensions.
  Get(u"W[0][0][0][0][0]");
  EXPECT_EQ(TakeError(), u"Dimension isn't suitable: W");
}

TEST_F(VariablesTest, IndexExpressionsAreEvaluated) {
  // Indexes are full expressions: I + 1, the nested A[A[0]] where A[0] is 2, and the numeric text
  // "2" all select element 2.
  ASSERT_TRUE(engine_.DeclareVariable(u"A[3]", frame_));
  Set(u"I", ScriptValue::Number(1));
  Set(u"A[I + 1]", ScriptValue::Number(8));
  EXPECT_EQ(Number(u"A[2]"), 8);
  Set(u"A[0]", ScriptValue::Number(2));
  EXPECT_EQ(Number(u"A[A[0]]"), 8);
  EXPECT_EQ(Number(u"A[\"2\"]"), 8);
  ExpectNoError();
}

TEST_F(VariablesTest, SubArraysForArrayParameters) {
  // SelectSubArray takes leading indexes and returns the remaining dimensions. Row 2 of A[2][1]
  // gives bounds {1} and the elements 4 and 5, starting at offset 2 * 2. No index returns the
  // whole array, row 3 is out of range, and two indexes leave nothing to select, which is a
  // dimension mismatch.
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2][1]", frame_));
  for (int i = 0; i < 6; ++i) frame_.variableValues[0][i] = ScriptValue::Number(i);
  std::vector<std::int32_t> bounds;
  std::vector<ScriptValue> values;
  const std::int64_t row = 2;
  ASSERT_EQ(SelectSubArray(frame_.variableBounds[0], frame_.variableValues[0], &row, 1, bounds, values),
            ElementStatus::Found);
  EXPECT_EQ(bounds, std::vector<std::int32_t>{1});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].NumberValue(), 4);
  EXPECT_EQ(SelectSubArray(frame_.variableBounds[0], frame_.variableValues[0], nullptr, 0, bounds, values),
            ElementStatus::Found);
  EXPECT_EQ(values.size(), 6u);
  const std::int64_t beyond = 3;
  EXPECT_EQ(SelectSubArray(frame_.variableBounds[0], frame_.variableValues[0], &beyond, 1, bounds, values),
            ElementStatus::OutOfRange);
  const std::int64_t both[] = {0, 0};
  EXPECT_EQ(SelectSubArray(frame_.variableBounds[0], frame_.variableValues[0], both, 2, bounds, values),
            ElementStatus::DimensionMismatch);
}

// ---- hash tables through names

TEST_F(VariablesTest, HashTableAccessAndSpecialIndexes) {
  // ExecuteHashTbl creates an empty table H, and key access ignores case here. A second index of
  // HASH_KEY or HASH_VAL reads the key or value at a position, and HASH_EXISTS and HASH_REMOVE
  // return 1 or 0. A position beyond the count is out of range, an unknown second index is wrong,
  // and two-index writes are refused. Assigning 901 to the bare name empties the table.
  engine_.ExecuteHashTbl(u"H", frame_);
  ExpectNoError();
  Get(u"H[0, HASH_KEY]");
  EXPECT_EQ(TakeError(), u"H: It is outside the range");
  Set(u"H[\"abc\"]", ScriptValue::Number(1));
  Set(u"H[\"ABC\"]", ScriptValue::Number(2));
  Set(u"H[10]", ScriptValue::Wide(u"ten"));
  EXPECT_EQ(Number(u"H[\"abc\"]"), 2);
  EXPECT_TRUE(Get(u"H[\"none\"]").IsEmpty());
  EXPECT_EQ(Text(u"H[0, HASH_KEY]"), u"abc");
  EXPECT_EQ(Text(u"H[1, HASH_VAL]"), u"ten");
  EXPECT_EQ(Number(u"H[\"Abc\", HASH_EXISTS]"), 1);
  EXPECT_EQ(Number(u"H[10, HASH_REMOVE]"), 1);
  EXPECT_EQ(Number(u"H[10, HASH_REMOVE]"), 0);
  EXPECT_EQ(Number(u"H[10, HASH_EXISTS]"), 0);
  ExpectNoError();
  Get(u"H[1, HASH_KEY]");
  EXPECT_EQ(TakeError(), u"H: It is outside the range");
  Get(u"H[1, 7]");
  EXPECT_EQ(TakeError(), u"H: Specification is wrong");
  Set(u"H[1, 2]", ScriptValue::Number(5));
  EXPECT_EQ(TakeError(), u"Invalid writing in HASHTBL: H");
  Set(u"H", ScriptValue::Number(901));
  ExpectNoError();
  EXPECT_EQ(FindHashTable(engine_, u"H", frame_)->Count(), 0);
}

TEST_F(VariablesTest, HashTableOptions) {
  // Options after = are evaluated with the named constants. C is case-sensitive, so ABC is a
  // separate key, and S is also sorted, listing a, b, c in order.
  engine_.ExecuteHashTbl(u"C = HASH_CASECARE, S = HASH_SORT + HASH_CASECARE", frame_);
  ExpectNoError();
  Set(u"C[\"abc\"]", ScriptValue::Number(1));
  Set(u"C[\"ABC\"]", ScriptValue::Number(2));
  EXPECT_EQ(Number(u"C[\"abc\"]"), 1);
  for (const char16_t* key : {u"S[\"b\"]", u"S[\"c\"]", u"S[\"a\"]"}) Set(key, ScriptValue::Number(0));
  EXPECT_EQ(Text(u"S[0, HASH_KEY]") + Text(u"S[1, HASH_KEY]") + Text(u"S[2, HASH_KEY]"), u"abc");
  // An option of 1 is reported as a wrong specification, and no table X is created.
  engine_.ExecuteHashTbl(u"X = 1", frame_);
  EXPECT_EQ(TakeError(), u"1: Specification is wrong");
  EXPECT_EQ(FindHashTable(engine_, u"X", frame_), nullptr);
  // Declaring an existing table again empties it.
  TSZHash* before = FindHashTable(engine_, u"S", frame_);
  engine_.ExecuteHashTbl(u"S", frame_);
  EXPECT_EQ(FindHashTable(engine_, u"S", frame_), before);
  EXPECT_EQ(before->Count(), 0);
}

// ---- DIM statement

TEST_F(VariablesTest, DimStatementForms) {
  // One DIM can mix a plain name, a scalar with an evaluated initialiser, a sized array, and T[]
  // filled from a list. Commas inside quotes belong to the text, and the trailing comma adds an
  // empty fourth element, giving bound 3. A list longer than the declared array exceeds it, while
  // V[1][2] takes its 2 * 3 values row-major, so 6 lands in V[1][2].
  engine_.ExecuteDim(u"P, Q = 2 + 3, R[1], T[] = 1, \"a,b\", 3,", frame_);
  ExpectNoError();
  EXPECT_TRUE(Get(u"P").IsEmpty());
  EXPECT_EQ(Number(u"Q"), 5);
  EXPECT_EQ(frame_.variableValues[frame_.variableNames.Find(u"R")].size(), 2u);
  const int t = frame_.variableNames.Find(u"T");
  ASSERT_GE(t, 0);
  EXPECT_EQ(frame_.variableBounds[t], std::vector<std::int32_t>{3});
  EXPECT_EQ(Text(u"T[1]"), u"a,b");
  EXPECT_TRUE(Get(u"T[3]").IsEmpty());
  engine_.ExecuteDim(u"U[1] = 1, 2, 3", frame_);
  EXPECT_EQ(TakeError(), u"It exceeded arrangement");
  engine_.ExecuteDim(u"V[1][2] = 1, 2, 3, 4, 5, 6", frame_);
  EXPECT_EQ(Number(u"V[1][2]"), 6);
  ExpectNoError();
}

// ---- globals and the qualified lookup

TEST_F(VariablesTest, GlobalsModulesAndPrivacy) {
  // Globals live in GlobalFrame, and module members are stored there under qualified names such as
  // M.X. Privacy, text blocks and constants are kept in separate engine tables.
  THensuFmt& global = engine_.GlobalFrame;
  AddVariable(global, u"G", {});
  AddVariable(global, u"M.X", {});
  AddVariable(global, u"M.P", {});
  engine_.PrivateGlobalNames.Add(u"M.P");
  engine_.TextBlockNames.Add(u"M.TB");
  engine_.TextBlockTexts.push_back(u"text");
  engine_.ConstNames.Add(u"K");
  engine_.ConstValues.push_back(ScriptValue::Number(42));

  Set(u"G", ScriptValue::Number(1));
  EXPECT_EQ(frame_.VariableCount(), 0);  // an existing global is written, not shadowed
  EXPECT_EQ(Number(u"K"), 42);

  // A frame whose module is M resolves X and THIS.P to M.X and M.P, and TB to the text block M.TB,
  // without creating any local variable.
  THensuFmt inModule;
  inModule.module = u"M";
  engine_.SetValue(u"X", ScriptValue::Number(2), false, false, inModule);
  engine_.SetValue(u"THIS.P", ScriptValue::Number(3), false, false, inModule);
  EXPECT_EQ(inModule.VariableCount(), 0);
  EXPECT_EQ(engine_.GetValue(u"P", inModule).NumberValue(), 3);
  EXPECT_EQ(ValueToText(engine_.GetValue(u"TB", inModule)), u"text");
  EXPECT_EQ(Number(u"M.X"), 2);
  ExpectNoError();

  // Private globals are invisible outside their module.
  EXPECT_EQ(engine_.ResolveGlobal(u"M.P", frame_, GlobalTable::Variables), -1);
  Get(u"M.P");
  EXPECT_EQ(TakeError(), u"It isn't defined: M.P");
  // A qualified name that is not a declared global is not declared by a write, unlike a plain
  // name.
  Set(u"M.Q", ScriptValue::Number(1));
  EXPECT_EQ(TakeError(), u"It isn't defined: M.Q");

  // Text after a period keeps its case in canonical script text.
  CreateHashTable(global, u"M.H", 0);
  Set(u"M.h[1]", ScriptValue::Number(5));
  EXPECT_EQ(Number(u"M.H[1]"), 5);
  ExpectNoError();

  // .NAME inside WITH names a member of the module held by the WITH target.
  THensuFmt inWith;
  inWith.withTarget = ScriptValue::Wide(u"M");
  EXPECT_EQ(engine_.GetValue(u".X", inWith).NumberValue(), 2);
  // Without a WITH target, .X resolves to no global.
  inWith.withTarget = ScriptValue();
  EXPECT_EQ(engine_.ResolveGlobal(u".X", inWith, GlobalTable::Variables), -1);
}

TEST_F(VariablesTest, FastPathSharesTheMessages) {
  ASSERT_TRUE(engine_.DeclareVariable(u"A[2]", frame_));
  // FindVariable resolves a name once into a reference. ReadVariable and WriteVariable then take
  // already evaluated index values and report the same messages as the name-based path, so the
  // text x as an index exceeds A. An unknown name gives an empty reference.
  const VariableRef ref = FindVariable(engine_, u"A", frame_);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(SlotNames(ref, u"A"));
  EXPECT_FALSE(IsScalar(ref));
  const ScriptValue index = ScriptValue::Number(2);
  ASSERT_TRUE(WriteVariable(engine_, ref, u"A", &index, 1, ScriptValue::Number(4), false, frame_));
  EXPECT_EQ(ReadVariable(engine_, ref, u"A", &index, 1, frame_).NumberValue(), 4);
  const ScriptValue bad = ScriptValue::Wide(u"x");
  ReadVariable(engine_, ref, u"A", &bad, 1, frame_);
  EXPECT_EQ(TakeError(), u"It exceeded arrangement: A");
  EXPECT_FALSE(FindVariable(engine_, u"NONE", frame_));
}

}  // namespace
}  // namespace kobu
