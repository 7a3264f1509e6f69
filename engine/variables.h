#pragma once
// Variables, arrays and hash tables below the name-based interface of TUScript
// (GetValue, SetValue, DeclareVariable, ArrayReset, ArrayAppend).
//
// Fast path for the evaluator: resolve a name once with FindVariable or
// FindHashTable, then read and write by slot with ReadVariable/WriteVariable
// and ReadHashTable/WriteHashTable, giving index values that are already
// evaluated. These functions report exactly the messages the name-based
// interface reports. A slot stays valid for the life of its frame: a frame
// only ever appends variables and hash tables, nothing is removed during a run
// (frames that end go away whole).
//
// What may change while a cached resolution is kept:
// - a name that resolved to a global (or to nothing) can later be declared in
//   the frame (DIM, assignment to a new name) and then hides the global. A
//   cache keyed by frame can detect this: the frame's VariableCount() grows.
// - the same statement runs in many frames (every call of a function gets a
//   fresh frame), so a slot is only meaningful together with its frame;
//   SlotNames(ref, name) checks a hint cheaply.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/frame.h"
#include "engine/hash_table.h"
#include "engine/indexed_name.h"
#include "engine/value.h"

namespace kobu {

inline constexpr int kMaxIndexes = 16;        // indexes of a script array
inline constexpr int kMaxForeignIndexes = 4;  // indexes of an array value held in a scalar
// Largest element count of one script array. Declaring more is reported as
// exceeding the array instead of exhausting the memory of a 32-bit process.
inline constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 24;

// ---- names and indexes

// A plain decimal integer literal, optionally negative, of at most 15 digits:
// index texts of this form skip the evaluator.
bool ParseIntegerLiteral(std::u16string_view text, std::int64_t& value);

// The integer form of an index value: numbers and numeric strings truncated
// toward zero, Empty as 0. False for anything else and for magnitudes beyond
// 2^53.
bool IndexToInteger(const ScriptValue& value, std::int64_t& index);

// The element number of a script array access, row-major. Every dimension
// needs its index: fewer or more indexes than dimensions are a dimension
// mismatch, so no access can land outside the element storage.
enum class ElementStatus { Found, OutOfRange, DimensionMismatch };
ElementStatus ElementNumber(const std::vector<std::int32_t>& bounds, const std::int64_t* indexes, int count,
                            std::size_t storage, std::size_t& element);
// The same for an array value (foreign array): 1 to 4 indexes, one per
// dimension, counted from each dimension's lower bound.
ElementStatus ForeignElementNumber(const ScriptArray& array, const std::int64_t* indexes, int count,
                                   std::size_t& element);

// The part of a script array that leading indexes select, for binding an
// array parameter: with a two-dimensional A, A[1] is its row 1 as a
// one-dimensional array; no leading indexes copy it whole. As many indexes as
// dimensions (or more) select no array: DimensionMismatch. Reports nothing.
ElementStatus SelectSubArray(const std::vector<std::int32_t>& bounds, const std::vector<ScriptValue>& values,
                             const std::int64_t* leading, int count, std::vector<std::int32_t>& subBounds,
                             std::vector<ScriptValue>& subValues);

// ---- creating

// Elements of an array with these bounds (a scalar, no bounds, has 1). False
// when a bound is below -1 or the count exceeds kMaxArrayElements.
bool ElementCount(const std::vector<std::int32_t>& bounds, std::int64_t& count);
// Appends a variable with all elements Empty and answers its slot. The bounds
// must pass ElementCount.
int AddVariable(THensuFmt& frame, std::u16string_view name, std::vector<std::int32_t> bounds);
// A new hash table of the frame, or the existing one of that name emptied and
// given these options; its address does not change.
TSZHash& CreateHashTable(THensuFmt& frame, std::u16string_view name, std::int64_t options);

// ---- the fast path

// A variable of the frame, else a global variable through the qualified lookup.
// The name carries no indexes.
VariableRef FindVariable(TUScript& engine, std::u16string_view name, THensuFmt& frame);
inline bool SlotNames(const VariableRef& ref, std::u16string_view name) {
  return ref.frame && ref.slot < ref.frame->variableNames.Count() && ref.frame->variableNames.At(ref.slot) == name;
}
inline bool IsScalar(const VariableRef& ref) {
  return ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)].empty();
}
// The value of a scalar (IsScalar); reading or assigning it needs no checks.
inline ScriptValue& ScalarValue(const VariableRef& ref) {
  return ref.frame->variableValues[static_cast<std::size_t>(ref.slot)][0];
}
// The value of the plain variable that the name finds (FindVariable), or null
// when it finds none or an array: what GetValue reads for a name without
// indexes, without parsing the name.
const ScriptValue* FindScalarValue(TUScript& engine, std::u16string_view name, THensuFmt& frame);

// Reads the variable with `count` evaluated indexes (0 to read it whole). name
// is the bare name for messages (and PARAM_STR's quiet out-of-range read). On
// error the message is reported and the value is the integer 0; PARAM_STR out
// of range gives Empty silently.
ScriptValue ReadVariable(TUScript& engine, const VariableRef& ref, std::u16string_view name, const ScriptValue* indexes,
                         int count, THensuFmt& frame);
// Writes it; flat: the first index is the element number (initialisers).
// Answers false when it reported an error and wrote nothing.
bool WriteVariable(TUScript& engine, const VariableRef& ref, std::u16string_view name, const ScriptValue* indexes,
                   int count, const ScriptValue& value, bool flat, THensuFmt& frame);

// A hash table of the frame, else a global one (qualified); nullptr if none.
TSZHash* FindHashTable(TUScript& engine, std::u16string_view name, THensuFmt& frame);
// H[key], H[i, HASH_KEY], H[i, HASH_VAL], H[key, HASH_EXISTS], H[key, HASH_REMOVE].
ScriptValue ReadHashTable(TUScript& engine, TSZHash& table, std::u16string_view name, const ScriptValue* indexes,
                          int count, THensuFmt& frame);
// H[key] = value; any other number of indexes is reported.
bool WriteHashTable(TUScript& engine, TSZHash& table, std::u16string_view name, const ScriptValue* indexes, int count,
                    const ScriptValue& value, THensuFmt& frame);

// The names that are neither variables nor hash tables, in GetValue's order:
// TRUE and FALSE, the library's named and GET_ constants, NULL, NOTHING, EMPTY,
// TRY_ERRMSG, TRY_ERRLINE, G_IMG_X, G_IMG_Y, the G_TIME_ values, text blocks
// and script constants (both qualified). False when the name is none of these.
bool ReadNamedValue(TUScript& engine, std::u16string_view name, THensuFmt& frame, ScriptValue& value);

}  // namespace kobu
