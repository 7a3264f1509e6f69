/*
 * Exercises the DLL-call builtin by running scripts through a TUScript engine whose DllCaller is
 * given a FakeNative instead of a real module loader. FakeNative records every module and function
 * name it is asked for, copies the argument block the caller builds, and hands that copy to a
 * per-test lambda. The lambda reads or writes through addresses resolved with DllAddresses, and
 * the script's PRINT output in the test host shows what was written back. Variants are kept in a
 * side vector, and each record holds a 1-based index into it. The tests cover slot sizes,
 * structure layout, write-back, return conversion, error messages and caching.
 */
#include "builtins/dll_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "platform/codepage.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

std::u16string W(std::string_view utf8) { return platform::Utf8ToWide(utf8); }

// Looks at the argument block the call built; the function under test is a
// lambda that may read and write through the addresses in it.
struct FakeNative final : DllNative {
  // Names LoadModule accepts; any other name yields nullptr, which the failure tests rely on.
  std::set<std::string> libraries{"lib"};
  // Every requested module and function name in call order, so the caching tests can count
  // repeats.
  std::vector<std::string> loads;
  std::vector<std::string> finds;
  // Copy of the most recent block passed to Invoke; tests check its size to learn the declared
  // slot layout.
  Bytes arguments;
  // Per-test behaviour of the called function; when unset, Invoke returns a default DllOutcome.
  std::function<DllOutcome(std::uint8_t*, DllAddresses&)> function;
  std::vector<ScriptValue> variants;  // a record holds an index into this

  void* LoadModule(const std::string& name) override {
    loads.push_back(name);
    // The fake itself serves as a non-null handle; its value is never looked at.
    return libraries.count(name) ? this : nullptr;
  }
  void* FindFunction(void*, const std::string& name) override {
    finds.push_back(name);
    // "Missing" is the one name that is not found, giving the "Not DLL Function" path.
    return name == "Missing" ? nullptr : this;
  }
  DllOutcome Invoke(void*, const std::uint8_t* block, std::size_t bytes, bool, DllAddresses& addresses) override {
    arguments.assign(block, block + bytes);
    // The lambda gets the copy, so its writes to the block itself go nowhere; only writes through
    // resolved addresses reach the caller's memory.
    return function ? function(arguments.data(), addresses) : DllOutcome{};
  }
  void WriteVariant(const ScriptValue& value, void* record) override {
    variants.push_back(value);
    // The index is the size after the push, so it is 1-based: the first variant stores 1 and
    // ReadVariant maps it back to variants[0], while 0 means an empty value.
    const std::uint32_t index = static_cast<std::uint32_t>(variants.size());
    // The whole record is zeroed so that the bytes after the 4-byte index are defined.
    std::memset(record, 0, kVariantBytes);
    std::memcpy(record, &index, 4);
  }
  ScriptValue ReadVariant(const void* record) override {
    std::uint32_t index = 0;
    std::memcpy(&index, record, 4);
    return index ? variants[index - 1] : ScriptValue();
  }
  // These do nothing, so safe arrays and variant cleanup have no effect in these tests.
  void ClearVariant(void*) override {}
  void* MakeSafeArray(const ScriptValue&) override { return nullptr; }
  ScriptValue ReadSafeArray(const void*) override { return {}; }
  void DestroySafeArray(void*) override {}
};

// Reads through memcpy because offsets such as 7 or 28 are not aligned for T.
template <typename T>
T At(const std::uint8_t* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
template <typename T>
void Put(std::uint8_t* bytes, std::size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}
// Slots are four bytes wide, so an address is read as a 32-bit value and turned into a usable
// pointer by Resolve.
std::uint8_t* Deref(const std::uint8_t* block, std::size_t offset, DllAddresses& addresses) {
  return static_cast<std::uint8_t*>(addresses.Resolve(At<std::uint32_t>(block, offset)));
}

class DllCallTest : public ::testing::Test {
 protected:
  DllCallTest() {
    InstallBuiltinLibrary(engine);
    auto owned = std::make_unique<FakeNative>();
    // The raw pointer is taken before ownership moves into DllCaller, and it stays valid while the
    // engine owns the caller.
    native = owned.get();
    auto caller = std::make_unique<DllCaller>(std::move(owned));
    dll = caller.get();
    engine.UseDllBridge(std::move(caller));
  }

  void Run(const Strings& source) {
    // The assertion returns from Run, so a script that fails to load is never executed.
    ASSERT_TRUE(testing::LoadScript(engine, host, source));
    engine.Run(u"__MAIN__", {});
  }

  std::string FirstMessage() const {
    if (host.messages.empty()) return "<no message>";
    const std::string& text = host.messages[0].text;
    // Only the text before the first '\r' is kept, so a message is compared without its following
    // lines.
    return text.substr(0, text.find('\r'));
  }

  testing::TestHost host;
  TUScript engine{host, Language::English};
  FakeNative* native = nullptr;
  DllCaller* dll = nullptr;
};

TEST_F(DllCallTest, TopLevelParametersTakeFourByteSlots) {
  Run({"DEF_DLL F(WORD, EXTENDED, DOUBLE, BYTE, LONGLONG): INT: lib", "F(65535, 1.5, 2.25, 300, -1)"});
  // WORD and BYTE take 4-byte slots, EXTENDED takes 12 and DOUBLE and LONGLONG take 8: 4+12+8+4+8
  // = 36 bytes, at offsets 0, 4, 16, 24 and 28.
  ASSERT_EQ(native->arguments.size(), 4u + 12u + 8u + 4u + 8u) << FirstMessage();
  const std::uint8_t* block = native->arguments.data();
  EXPECT_EQ(At<std::uint16_t>(block, 0), 65535);
  long double extended = 0;
  // Only the ten bytes of the extended value are copied, onto a long double zeroed first.
  std::memcpy(&extended, block + 4, 10);
  EXPECT_EQ(extended, 1.5L);
  EXPECT_EQ(At<double>(block, 16), 2.25);
  // 300 keeps only its low byte, 300 & 0xFF = 44.
  EXPECT_EQ(At<std::uint8_t>(block, 24), 300 & 0xFF);
  EXPECT_EQ(At<std::int64_t>(block, 28), -1);
}

TEST_F(DllCallTest, StructureMembersAlignUnlessPacked) {
  struct Case {
    const char* declaration;
    std::size_t intOffset;
    std::size_t doubleOffset;
  };
  // Aligned, the layout is BYTE at 0, INT at 4 after padding, WORD at 8 and DOUBLE at 16; packed,
  // it is 0, 1, 5 and 7.
  for (const Case& c : {Case{"DEF_DLL F({BYTE, INT, WORD, DOUBLE}): INT: lib", 4, 16},
                        Case{"DEF_DLL F({BYTE, INT, WORD, DOUBLE}): INT: lib PACK", 1, 7}}) {
    native->function = [&](std::uint8_t* block, DllAddresses& addresses) {
      const std::uint8_t* structure = Deref(block, 0, addresses);
      EXPECT_EQ(At<std::uint8_t>(structure, 0), 9) << c.declaration;
      EXPECT_EQ(At<std::int32_t>(structure, c.intOffset), 70000) << c.declaration;
      EXPECT_EQ(At<double>(structure, c.doubleOffset), 0.5) << c.declaration;
      return DllOutcome{};
    };
    Run({c.declaration, "F(9, 70000, 3, 0.5)"});
    // However it is laid out, the structure travels as one 4-byte address slot.
    EXPECT_EQ(native->arguments.size(), 4u) << FirstMessage();
  }
}

TEST_F(DllCallTest, MembersAndVarParametersAreWrittenBack) {
  native->function = [](std::uint8_t* block, DllAddresses& addresses) {
    // Slot 0 addresses the pair, slot 4 the VAR DOUBLE and slot 8 the outer structure.
    std::uint8_t* pair = Deref(block, 0, addresses);
    const std::int32_t x = At<std::int32_t>(pair, 0);
    Put(pair, 0, At<std::int32_t>(pair, 4));
    Put(pair, 4, x);
    std::uint8_t* twice = Deref(block, 4, addresses);
    Put(twice, 0, At<double>(twice, 0) * 2);
    // The nested structure's address is a member of the outer one.
    std::uint8_t* outer = Deref(block, 8, addresses);
    std::uint8_t* inner = Deref(outer, 4, addresses);
    Put<std::int32_t>(inner, 0, 77);
    // Writing three bytes at offset 8 of the outer record is what turns S into "XYZ".
    std::memcpy(outer + 8, "XYZ", 3);
    DllOutcome outcome;
    outcome.integer = 1;
    return outcome;
  };
  // Each structure member takes its own script argument: A and B fill the pair, D the double, 5
  // the outer INT, N the inner INT and S the text. The last call passes only literals and still
  // returns 1 without an error.
  Run({"DEF_DLL F({LONG, LONG}, VAR DOUBLE, {INT, {INT}, STRING}): BOOL: lib", "A = 1", "B = 2", "D = 1.25", "N = 0",
       "S = \"abc\"", "PRINT F(A, B, D, 5, N, S)", "PRINT A", "PRINT B", "PRINT D", "PRINT N", "PRINT S",
       "PRINT F(1, 2, 3, 4, 5, 6)"});
  EXPECT_EQ(host.output, (Strings{"1", "2", "1", "2.5", "77", "XYZ", "1"})) << FirstMessage();
}

TEST_F(DllCallTest, TextsAndTheirWriteBack) {
  native->function = [](std::uint8_t* block, DllAddresses& addresses) {
    // The VAR STRING buffer holds S's 255 spaces; writing "abc" with its terminator makes
    // LENGTH(S) 3, while the PCHAR write leaves LENGTH(P) at 255.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Deref(block, 0, addresses))), std::string(255, ' '));
    std::memcpy(Deref(block, 0, addresses), "abc", 4);
    std::memcpy(Deref(block, 4, addresses), "abc", 4);
    EXPECT_EQ(At<std::uint32_t>(block, 8), 0u);  // NULL
    // A CHAR parameter gets the first character of "AB".
    EXPECT_EQ(At<std::uint8_t>(block, 12), 'A');
    return DllOutcome{};
  };
  Run({"DEF_DLL F(VAR STRING, VAR PCHAR, STRING, CHAR): lib", "S = \"\"", "FOR I = 1 TO 255", "S = S + \" \"", "NEXT",
       "P = S", "F(S, P, NULL, \"AB\")", "PRINT LENGTH(S)", "PRINT LENGTH(P)"});
  EXPECT_EQ(host.output, (Strings{"3", "255"})) << FirstMessage();
}

TEST_F(DllCallTest, ArrayRowsPassAndComeBack) {
  native->function = [](std::uint8_t* block, DllAddresses& addresses) {
    std::uint8_t* values = Deref(block, 0, addresses);
    for (int i = 0; i < 3; ++i) Put(values, 4 * i, At<std::int32_t>(values, 4 * i) * 10);
    return DllOutcome{};
  };
  // DIM A[1][2] makes two rows of three; A[1] passes the row 4, 5, 6 by address, so it becomes 40,
  // 50, 60 and row 0 keeps 3.
  Run({"DEF_DLL F(INT[]): lib", "DIM A[1][2] = 1, 2, 3, 4, 5, 6", "F(A[1])", "PRINT A[0][2]", "PRINT A[1][0]",
       "PRINT A[1][2]"});
  EXPECT_EQ(native->arguments.size(), 4u) << FirstMessage();
  EXPECT_EQ(host.output, (Strings{"3", "40", "60"})) << FirstMessage();
}

TEST_F(DllCallTest, ReturnValuesConvertByType) {
  struct Case {
    const char* returnType;
    std::uint64_t integer;
    const char* printed;
  };
  for (const Case& c :
       {Case{"INT", 0xFFFFFFFFu, "-1"}, Case{"DWORD", 0xFFFFFFFFu, "4294967295"}, Case{"CHAR", 65, "A"},
        Case{"WORD", 0x12345, "9029"}, Case{"LONGLONG", 0xFFFFFFFFFFFFFFFEull, "-2"}, Case{"VOID", 5, "0"}}) {
    native->function = [&](std::uint8_t*, DllAddresses&) {
      DllOutcome outcome;
      outcome.integer = c.integer;
      return outcome;
    };
    // Output builds up across Run calls, so it is cleared for each case.
    host.output.clear();
    Run({std::string("DEF_DLL F(): ") + c.returnType + ": lib", "PRINT F()"});
    EXPECT_EQ(host.output, (Strings{c.printed})) << c.returnType << " " << FirstMessage();
  }
}

TEST_F(DllCallTest, FailuresReportTheirMessages) {
  struct Case {
    std::vector<std::string> script;
    const char* message;
  };
  // Eight one-INT structures called with eight values are still reported as a mismatch.
  const std::string eight = "{INT}, {INT}, {INT}, {INT}, {INT}, {INT}, {INT}, {INT}";
  std::string forty;
  // Each "INT, " is five characters, so forty.substr(0, 24 * 5) adds 24 more, for 40 + 24 + 1 = 65
  // parameters in the last case.
  for (int i = 0; i < 40; ++i) forty += "INT, ";
  const std::vector<Case> cases = {
      {{"DEF_DLL F(INT): INT: nolib", "F(1)"}, "Not DLL: nolib"},
      {{"DEF_DLL Missing(INT): INT: lib", "Missing(1)"}, "Not DLL Function: Missing"},
      // A shown message hides the number of a syntax error.
      {{"DEF_DLL F({INT): INT: lib", "F(1)"}, "SyntaxError   "},
      {{"DEF_DLL F(INT):", "F(1)"}, "SyntaxError   "},
      {{"DEF_DLL F(INT): BOGUS: lib", "F(1)"}, "Definition of the return value of DLL is wrong"},
      {{"DEF_DLL F(INT): INT: lib", "F(\"abc\")"}, "DLL:It doesn't agree of the argument"},
      {{"DEF_DLL F(" + eight + "): INT: lib", "F(1,2,3,4,5,6,7,8)"}, "DLL:It doesn't agree of the argument"},
      {{"DEF_DLL F(" + forty + "STRING): INT: lib", "F()"}, "DLL:It doesn't agree of the argument"},
      // Sixty-four positions exist whatever the call writes; the 65th does not.
      {{"DEF_DLL F(" + forty + forty.substr(0, 24 * 5) + "INT): INT: lib", "F(1)"}, "DLL:Too many parameters: F"},
  };
  for (const Case& c : cases) {
    // Messages are cleared so that FirstMessage reports this case only.
    host.messages.clear();
    Run(c.script);
    EXPECT_EQ(FirstMessage(), c.message) << c.script[0];
  }
}

TEST_F(DllCallTest, AMissingTextFunctionIsNullAndTryTakesTheArgumentMessage) {
  // A function that cannot be found but is declared to return STRING yields a value whose VARTYPE
  // is 1 instead of a reported error, and TRY takes the argument mismatch as TRY_ERRMSG.
  Run({"DEF_DLL Missing(): STRING: lib", "PRINT VARTYPE(Missing())", "DEF_DLL F(INT): lib", "TRY", "F(\"x\")", "EXCEPT",
       "PRINT TRY_ERRMSG", "ENDTRY"});
  EXPECT_EQ(host.output, (Strings{"1", "DLL:It doesn't agree of the argument"})) << FirstMessage();
}

TEST_F(DllCallTest, TheCallerLearnsOfAWrongStackSizeAndOfAFault) {
  native->function = [](std::uint8_t*, DllAddresses&) {
    DllOutcome outcome;
    // Two INTs declare 8 bytes; a mismatch of 4 is reported as "(8 / 12)".
    outcome.stackMismatch = 4;
    return outcome;
  };
  Run({"DEF_DLL F(INT, INT): INT: lib", "TRY", "F(1, 2)", "EXCEPT", "PRINT TRY_ERRMSG", "ENDTRY"});
  native->function = [](std::uint8_t*, DllAddresses&) {
    DllOutcome outcome;
    outcome.faulted = true;
    // The fault code is shown in hexadecimal in the message.
    outcome.faultCode = 0xC0000005;
    return outcome;
  };
  Run({"DEF_DLL F(INT): INT: lib", "TRY", "F(1)", "EXCEPT", "PRINT TRY_ERRMSG", "ENDTRY"});
  ASSERT_EQ(host.output.size(), 2u) << FirstMessage();
  EXPECT_EQ(host.output[0], "DLL:The declared argument size does not fit the function: F (8 / 12)");
  EXPECT_EQ(host.output[1], "DLL:The function raised an exception: F (0xC0000005)");
}

TEST_F(DllCallTest, LibrariesAreCachedByTheirExactNameAndRetriedAfterAFailure) {
  native->libraries = {"lib", "LIB"};
  Run({"DEF_DLL F(): INT: lib", "DEF_DLL G(): INT: LIB", "DEF_DLL H(): INT: gone", "F()", "G()", "F()", "G()", "TRY",
       "H()", "EXCEPT", "ENDTRY", "TRY", "H()", "EXCEPT", "ENDTRY"});
  // "lib" and "LIB" load once each although each is called twice, so the cache key is the exact,
  // case-sensitive name; "gone" fails and is asked for again on the second call.
  EXPECT_EQ(native->loads, (Strings{"lib", "LIB", "gone", "gone"}));
}

TEST_F(DllCallTest, PositionsTheCallLeavesOutAreZero) {
  std::vector<std::string> seen;
  native->function = [&](std::uint8_t* block, DllAddresses& addresses) {
    seen.push_back(std::to_string(At<std::int32_t>(block, 0)) + "|" +
                   reinterpret_cast<const char*>(Deref(block, 4, addresses)) + "|" +
                   std::to_string(At<std::int32_t>(block, 252)));
    return DllOutcome{};
  };
  std::string sixtyTwo;
  for (int i = 0; i < 62; ++i) sixtyTwo += ", INT";
  // F declares 64 slots (INT, STRING and 62 INTs). F(7) leaves the STRING pointing at the text "0"
  // and the last slot, at 63 * 4 = 252, at zero; the second call still leaves slot 252 at zero.
  Run({"DEF_DLL F(INT, STRING" + sixtyTwo + "): lib", "F(7)", "F(7, \"x\", 1, 2)"});
  EXPECT_EQ(seen, (Strings{"7|0|0", "7|x|0"})) << FirstMessage();
}

// A declaration is taken apart once per text and a function looked for once
// per library and name; neither may stand in for another text or library.
TEST_F(DllCallTest, DeclarationsAndFunctionsAreReusedOnlyForTheSameTextAndLibrary) {
  native->libraries = {"lib", "LIB"};
  std::vector<std::size_t> sizes;
  native->function = [&](std::uint8_t*, DllAddresses&) {
    // Invoke fills arguments before it calls the lambda, so the size belongs to this call.
    sizes.push_back(native->arguments.size());
    return DllOutcome{};
  };
  Run({"DEF_DLL F(INT): lib", "DEF_DLL G(INT): lib", "F(1)", "G(1)", "F(1)", "G(1)", "DEF_DLL F(INT, DOUBLE): LIB",
       "F(1, 2)", "F(1, 2)", "DEF_DLL Missing(): STRING: lib", "Missing()", "Missing()"});
  // Calls to Missing never invoke the lambda, so six sizes are recorded. The redeclared F(INT,
  // DOUBLE) gives 4 + 8 = 12.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 4, 4, 12, 12})) << FirstMessage();
  // F is looked up again for LIB because the library differs, and Missing twice because a failed
  // lookup is not kept.
  EXPECT_EQ(native->finds, (Strings{"F", "G", "F", "Missing", "Missing"}));
  EXPECT_EQ(native->loads, (Strings{"lib", "LIB"}));
}

}  // namespace
}  // namespace kobu
