/*
 * Calls a function exported by a native library in the way a declaration text describes. DllCaller
 * caches parsed declarations, loaded modules and resolved addresses. Call has a DllCallState lay
 * out each parameter into a 2048-byte argument block, with nested structure blocks and private
 * storage per position. It then checks the declaration, invokes the function through DllNative
 * with that block as its stack, converts the return value and writes values back into script
 * variables. Build and WriteBack visit the same Item records, and pointers reach native code as
 * 32-bit DllAddress values published in DllAddresses and resolved back when read.
 */
#include "builtins/dll_call.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builtins/dll_declaration.h"
#include "builtins/dll_values.h"
#include "engine/engine.h"
#include "engine/escapes.h"
#include "engine/indexed_name.h"
#include "engine/name_list.h"
#include "engine/text_util.h"
#include "engine/variables.h"
#include "platform/codepage.h"

namespace kobu {
namespace {

// The size of the argument block and of each structure block; any write that would pass it fails
// the call.
constexpr std::size_t kBlockBytes = 2048;
// At most seven structures per call; Enter refuses the eighth.
constexpr int kMaxStructures = 7;
// Parameters with private storage must sit among the first positions, arrays
// among fewer: the original per-call tables had that many rows.
constexpr std::size_t kStoragePositions = 40;
constexpr std::size_t kArrayPositions = 20;

// A failure of the building pass; the message is reported once by Call.
struct BuildFailure {
  MsgId id;
  // Passed on to ReportError. Only the invalid-type failure is built with false.
  bool catchable;
};

struct Block {
  alignas(8) std::uint8_t bytes[kBlockBytes];
  // The next free byte; only Place, Leave and inline texts move it forward.
  std::size_t offset = 0;
};

// Private storage of one parameter position, 8-byte aligned.
struct Storage {
  std::vector<std::uint64_t> words;
  std::size_t length = 0;  // bytes passed (texts without the terminator, arrays in all)
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(words.data()); }
  std::uint8_t* Reserve(std::size_t bytes) {
    // (bytes + 8) / 8 words always leave at least one zero byte past bytes, which ends a text
    // copy. For example, 5 bytes take one word of 8, and 8 bytes take two words. assign zero-fills
    // the words and may reallocate them, so an address taken before a Reserve is stale afterwards.
    words.assign((bytes + 8) / 8, 0);
    return Bytes();
  }
};

// Where a script array's elements went: the variable's storage and the range.
struct ArrayTarget {
  // Points into the variable's value vector, which write-back assigns through.
  std::vector<ScriptValue>* values = nullptr;
  std::size_t start = 0;
  std::size_t count = 0;
};

// What the write-back pass needs of one parameter item; it visits exactly the
// items, positions and offsets of the building pass.
struct Item {
  std::int32_t code = 0;
  bool isArray = false;
  std::size_t position = 0;  // from 1
  int block = 0;             // 0: the argument block, n: structure n
  std::size_t offset = 0;
  // Set when a null pointer went in place of an address; write-back skips such items.
  bool passedNull = false;
  // Set by StorageAt; it lets write-back tell a DWORD passed as text from a plain DWORD.
  bool hasStorage = false;
  ArrayTarget array;
};

// What a parameter beyond the call's arguments receives.
const ScriptValue& MissingValue() {
  // Parameters beyond the given values read as Int32 0, and those beyond the given texts read as
  // empty text.
  static const ScriptValue zero = ScriptValue::Int32(0);
  return zero;
}
const std::u16string& MissingText() {
  static const std::u16string empty;
  return empty;
}

bool IsText(std::int32_t base) {
  return base == kDllString || base == kDllPChar || base == kDllWString || base == kDllPWChar;
}
bool IsWideText(std::int32_t base) { return base == kDllWString || base == kDllPWChar; }

std::size_t Align(std::size_t offset, std::size_t alignment) {
  // For example, Align(5, 4) = 8 and Align(8, 4) = 8; an alignment of 0 or 1 leaves the offset
  // unchanged.
  return alignment <= 1 ? offset : (offset + alignment - 1) / alignment * alignment;
}

// Owns everything one call lays out. The destructor clears the variants and destroys the safe
// arrays made for parameters and for the result, so they live until write-back has read them.
class DllCallState {
 public:
  DllCallState(TUScript& engine, THensuFmt& frame, DllNative& native, const std::vector<std::u16string>& texts,
               const std::vector<ScriptValue>& values, bool packed)
      : engine_(engine), frame_(frame), native_(native), texts_(texts), values_(values), packed_(packed) {
    // Zeroed, so skipped bytes and null values read as 0.
    std::memset(arguments_.bytes, 0, kBlockBytes);
  }
  DllCallState(const DllCallState&) = delete;
  DllCallState& operator=(const DllCallState&) = delete;
  ~DllCallState() {
    for (std::size_t i = 0; i < storage_.size(); ++i) {
      if (variants_[i]) native_.ClearVariant(storage_[i].Bytes());
      if (safeArrays_[i]) native_.DestroySafeArray(safeArrays_[i]);
    }
    if (resultVariantUsed_) native_.ClearVariant(resultVariant_);
  }

  // The building pass; throws BuildFailure.
  void Build(const std::vector<DllStep>& steps);
  // True while a structure that the declaration opened is still unclosed; Call refuses to invoke
  // in that state.
  bool Open() const { return !openStack_.empty(); }
  // The stack size, rounded up to whole 4-byte slots.
  std::size_t ArgumentBytes() const { return Align(arguments_.offset, 4); }
  const std::uint8_t* Arguments() const { return arguments_.bytes; }
  DllAddresses& Addresses() { return addresses_; }
  void* ResultVariant() {
    // Marks the result variant as handed out, so the destructor clears it only then.
    resultVariantUsed_ = true;
    return resultVariant_;
  }
  void WriteBack();

 private:
  void Enter();
  void Leave();
  void AddItem(const DllStep& step);
  void WriteArgument(Item& item);
  void WriteText(Item& item, std::int32_t base, bool inlineText);
  void WriteArray(Item& item);
  std::uint8_t* Place(std::size_t bytes, std::size_t alignment);
  // Both answer the offset they wrote at.
  std::size_t PutAddress(void* pointer) { return Put32(addresses_.Publish(pointer)); }
  std::size_t Put32(std::uint32_t word) {
    std::uint8_t* target = Place(4, 4);
    std::memcpy(target, &word, 4);
    // The offset is relative to the current block and is recorded in Item for write-back.
    return static_cast<std::size_t>(target - Current().bytes);
  }
  Storage& StorageAt(Item& item, bool array);
  const ScriptValue& Value(const Item& item) const {
    // position is 1-based; for example, position 3 reads values_[2].
    return item.position <= values_.size() ? values_[item.position - 1] : MissingValue();
  }
  const std::u16string& Text(const Item& item) const {
    return item.position <= texts_.size() ? texts_[item.position - 1] : MissingText();
  }
  // A null value, or the literal argument text NULL, passes a null pointer.
  bool PassesNull(const Item& item) const { return Value(item).IsNull() || Text(item) == u"NULL"; }
  Block& BlockAt(int block) { return block == 0 ? arguments_ : *structures_[static_cast<std::size_t>(block - 1)]; }
  Block& Current() { return BlockAt(current_); }
  void Assign(const Item& item, const ScriptValue& value);
  void WriteBackItem(const Item& item);
  std::u16string TextFromStorage(const Item& item, bool toTerminator);

  TUScript& engine_;
  THensuFmt& frame_;
  DllNative& native_;
  const std::vector<std::u16string>& texts_;
  const std::vector<ScriptValue>& values_;
  bool packed_;

  // The stack arguments, and structure n at [n - 1]: allocated only when a
  // declaration has structures, and never moved once their address is out.
  Block arguments_;
  std::vector<std::unique_ptr<Block>> structures_;
  int current_ = 0;
  std::vector<int> openStack_;  // enclosing blocks of the open structures
  // A 1-based counter of items, shared across all blocks.
  std::size_t position_ = 0;
  std::vector<Item> items_;
  // Indexed by position - 1 and grown on demand by StorageAt; variants_ and safeArrays_ grow
  // alongside it.
  std::vector<Storage> storage_;
  std::vector<bool> variants_;
  std::vector<void*> safeArrays_;
  DllAddresses addresses_;
  alignas(8) std::uint8_t resultVariant_[DllNative::kVariantBytes] = {};
  bool resultVariantUsed_ = false;
};

std::uint8_t* DllCallState::Place(std::size_t bytes, std::size_t alignment) {
  Block& block = Current();
  // The top level always keeps 4-byte stack slots; structures align their
  // members unless the declaration is packed.
  const std::size_t boundary = current_ == 0 ? 4 : (packed_ ? 1 : alignment);
  // Take a member of 8 bytes with alignment 8 placed after one DWORD. At the top level it lands at
  // offset 4, in an unpacked structure at 8, and in a packed structure at 4.
  const std::size_t offset = Align(block.offset, boundary);
  // Overflow counts as a mismatch; nothing is written.
  if (offset + bytes > kBlockBytes) throw BuildFailure{MsgId::DllArgumentMismatch, true};
  block.offset = offset + bytes;
  return block.bytes + offset;
}

void DllCallState::Enter() {
  // structures_ only grows during a call, so closed structures still count toward the limit.
  if (static_cast<int>(structures_.size()) >= kMaxStructures) throw BuildFailure{MsgId::DllArgumentMismatch, true};
  // The enclosing block is remembered so that Leave can return to it.
  openStack_.push_back(current_);
  structures_.push_back(std::make_unique<Block>());
  current_ = static_cast<int>(structures_.size());
  std::memset(Current().bytes, 0, kBlockBytes);
}

void DllCallState::Leave() {
  // A Close with no matching Open fails the build.
  if (openStack_.empty()) throw BuildFailure{MsgId::DllArgumentMismatch, true};
  void* structure = Current().bytes;
  current_ = openStack_.back();
  openStack_.pop_back();
  // The address takes a 4-byte boundary, packed or not.
  Block& block = Current();
  block.offset = Align(block.offset, 4);
  if (block.offset + 4 > kBlockBytes) throw BuildFailure{MsgId::DllArgumentMismatch, true};
  // The unique_ptr keeps the structure's bytes at a fixed address even as structures_ grows, so
  // the published address stays usable.
  const DllAddress address = addresses_.Publish(structure);
  std::memcpy(block.bytes + block.offset, &address, 4);
  block.offset += 4;
}

Storage& DllCallState::StorageAt(Item& item, bool array) {
  // For example, an array at position 21, or any storage at position 41, fails the build.
  if (item.position > (array ? kArrayPositions : kStoragePositions)) {
    throw BuildFailure{MsgId::DllArgumentMismatch, true};
  }
  // Resizing may move the Storage objects, but moving them keeps their word buffers, so addresses
  // already published keep pointing at the same bytes.
  if (storage_.size() < item.position) {
    storage_.resize(item.position);
    variants_.resize(item.position);
    safeArrays_.resize(item.position);
  }
  item.hasStorage = true;
  return storage_[item.position - 1];
}

void DllCallState::Build(const std::vector<DllStep>& steps) {
  items_.reserve(steps.size());
  for (const DllStep& step : steps) {
    switch (step.kind) {
      case DllStep::Kind::Open:
        Enter();
        break;
      case DllStep::Kind::Close:
        Leave();
        break;
      case DllStep::Kind::Item:
        AddItem(step);
        break;
    }
  }
}

void DllCallState::AddItem(const DllStep& step) {
  // Open and Close steps do not count; only items advance the position.
  ++position_;
  const std::int32_t code = step.code;
  const std::int32_t base = code & ~kDllVarFlag;
  // The brace codes are structure markers and are invalid as item types, and so are kDllInvalid
  // and code 15. This failure is the one reported as not catchable.
  if (code == kDllInvalid || base == kDllOpenBrace || base == kDllCloseBrace || base == 15) {
    throw BuildFailure{MsgId::DllInvalidType, false};
  }
  // Missing arguments count as integer 0 up to the slots every call has.
  if (position_ > std::max(kDllArgumentSlots, values_.size())) {
    throw BuildFailure{MsgId::DllTooManyParameters, true};
  }
  Item item;
  item.code = code;
  item.isArray = step.isArray;
  item.position = position_;
  item.block = current_;
  WriteArgument(item);
  items_.push_back(item);
}

void DllCallState::WriteArgument(Item& item) {
  const std::int32_t base = item.code & ~kDllVarFlag;
  const bool isVar = (item.code & kDllVarFlag) != 0;
  const DllTypeLayout layout = DllLayoutOf(base);
  // Array parameters are checked against DllArrayAllowed before any other rule applies.
  if (item.isArray) {
    if (!DllArrayAllowed(base)) throw BuildFailure{MsgId::DllArgumentMismatch, true};
    WriteArray(item);
    return;
  }
  if (IsText(base)) {
    // A by-value text member of a structure is written inline; at the top level, or as a var
    // parameter, a text goes by address.
    WriteText(item, base, !isVar && current_ != 0);
    return;
  }
  const ScriptValue& value = Value(item);
  switch (base) {
    case kDllVoid:
      return;
    case kDllVariant:
      // A null variant passes a null pointer. Otherwise a variant is built in the position's
      // storage, its address is passed, and variants_ marks it for clearing.
      if (Value(item).IsNull()) {
        item.passedNull = true;
        item.offset = Put32(0);
        return;
      } else {
        Storage& storage = StorageAt(item, false);
        native_.WriteVariant(value, storage.Reserve(DllNative::kVariantBytes));
        variants_[item.position - 1] = true;
        item.offset = PutAddress(storage.Bytes());
      }
      return;
    case kDllSafeArray: {
      void* array = nullptr;
      // A non-array value or a failed MakeSafeArray fails the build. StorageAt is called here for
      // its position check and to grow safeArrays_.
      if (!value.IsNull()) {
        if (!value.IsArray()) throw BuildFailure{MsgId::DllArgumentMismatch, true};
        StorageAt(item, false);
        array = native_.MakeSafeArray(value);
        if (array == nullptr) throw BuildFailure{MsgId::DllArgumentMismatch, true};
        safeArrays_[item.position - 1] = array;
      } else {
        item.passedNull = true;
      }
      item.offset = PutAddress(array);
      return;
    }
    case kDllDword:
      // A string given for a non-var DWORD is passed as the address of its ANSI copy; write-back
      // then skips it.
      if (value.IsString() && !isVar) {
        WriteText(item, kDllString, false);
        return;
      }
      break;
    default:
      break;
  }
  // A var parameter passes the address of a private copy of the number, which write-back reads
  // back.
  if (isVar) {
    if (PassesNull(item)) {
      item.passedNull = true;
      item.offset = Put32(0);
      return;
    }
    Storage& storage = StorageAt(item, false);
    if (!DllWriteNumber(base, value, storage.Reserve(layout.bytes))) {
      throw BuildFailure{MsgId::DllArgumentMismatch, true};
    }
    item.offset = PutAddress(storage.Bytes());
    return;
  }
  // By value, the number goes straight into the current block.
  std::uint8_t* target = Place(layout.bytes, layout.alignment);
  item.offset = static_cast<std::size_t>(target - Current().bytes);
  // A null number stays as zeroed bytes, except for CHAR and WCHAR, which are still passed to
  // DllWriteNumber.
  if (value.IsNull() && base != kDllChar && base != kDllWChar) return;  // stays 0
  if (!DllWriteNumber(base, value, target)) throw BuildFailure{MsgId::DllArgumentMismatch, true};
}

void DllCallState::WriteText(Item& item, std::int32_t base, bool inlineText) {
  if (!inlineText && PassesNull(item)) {
    item.passedNull = true;
    item.offset = Put32(0);
    return;
  }
  std::u16string text = ValueToText(Value(item));
  // Escapes are expanded only when the text holds the marker, according to the engine's
  // specialChar option.
  if (HasEscapeMarker(text)) ExpandEscapes(text, engine_.Options.specialChar);
  Storage& storage = StorageAt(item, false);
  if (IsWideText(base)) {
    // The length counts bytes without the terminator: "abc" is 6 bytes wide or 3 bytes in ANSI.
    // The zero fill of Reserve supplies the terminator.
    storage.length = text.size() * 2;
    std::memcpy(storage.Reserve(storage.length + 2), text.data(), storage.length);
  } else {
    const std::string ansi = platform::WideToAnsi(text);
    storage.length = ansi.size();
    std::memcpy(storage.Reserve(storage.length + 1), ansi.data(), storage.length);
  }
  if (!inlineText) {
    item.offset = PutAddress(storage.Bytes());
    return;
  }
  // Inside a structure the characters themselves are the member.
  const std::size_t offset = Align(Current().offset, packed_ ? 1 : 4);
  // On overflow the host shows a message naming the block size, and then the build fails.
  if (offset + storage.length > kBlockBytes) {
    std::u16string notice(engine_.Msg(MsgId::DllStructureSizePrefix));
    notice += NumberToText(static_cast<double>(kBlockBytes));
    notice += engine_.Msg(MsgId::DllStructureSizeSuffix);
    engine_.host().ShowMessage(notice, engine_.ApplicationTitle);
    throw BuildFailure{MsgId::DllArgumentMismatch, true};
  }
  std::memcpy(Current().bytes + offset, storage.Bytes(), storage.length);
  Current().offset = offset + storage.length;
  item.offset = offset;
}

// The script array (or the row of it that leading indexes select) named by
// the argument text.
bool FindArray(TUScript& engine, THensuFmt& frame, std::u16string_view text, ArrayTarget& target) {
  IndexedName parts;
  // For example, "A[2]" gives the name A with one index expression; a blank or unparsable text
  // finds nothing.
  if (!SplitIndexedName(TrimBlanks(text), parts) || parts.name.empty()) return false;
  const VariableRef ref = FindVariable(engine, parts.name, frame);
  if (!ref) return false;
  auto& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  const auto& bounds = ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)];
  // Without bounds the variable is plain; it qualifies only when it holds an array value and no
  // index is given.
  if (bounds.empty()) {
    // A variable holding an array value passes that array's elements.
    if (!parts.indexes.empty() || values.empty() || !values[0].IsArray()) return false;
    target.values = &values[0].ArrayValue().elements;
    target.count = target.values->size();
    return target.count > 0;
  }
  // The leading indexes must leave at least one dimension, so they select a row and never a single
  // element.
  if (parts.indexes.size() >= bounds.size()) return false;
  std::size_t start = 0;
  for (std::size_t k = 0; k < parts.indexes.size(); ++k) {
    bool failed = false;
    const ScriptValue index = engine.Evaluate(parts.indexes[k], frame, &failed);
    std::int64_t number = 0;
    if (failed || !IndexToInteger(index, number) || number < 0 || number > bounds[k]) return false;
    // Row-major order: with bounds {2, 3} (3×4 elements) and index 1, start becomes 1, then 4 once
    // multiplied by the row size 4, and count is 4.
    start = start * static_cast<std::size_t>(bounds[k] + 1) + static_cast<std::size_t>(number);
  }
  std::size_t block = 1;
  for (std::size_t k = parts.indexes.size(); k < bounds.size(); ++k) block *= static_cast<std::size_t>(bounds[k] + 1);
  start *= block;
  // The selected range must lie within the stored elements.
  if (start + block > values.size() || block == 0) return false;
  target.values = &values;
  target.start = start;
  target.count = block;
  return true;
}

void DllCallState::WriteArray(Item& item) {
  const std::int32_t base = item.code & ~kDllVarFlag;
  if (PassesNull(item)) {
    item.passedNull = true;
    item.offset = Put32(0);
    return;
  }
  Storage& storage = StorageAt(item, true);
  if (!FindArray(engine_, frame_, Text(item), item.array)) throw BuildFailure{MsgId::DllArgumentMismatch, true};
  const std::size_t size = DllLayoutOf(base).bytes;
  // length covers all elements; for example, 10 elements of 4 bytes give 40.
  storage.length = size * item.array.count;
  std::uint8_t* elements = storage.Reserve(storage.length);
  for (std::size_t i = 0; i < item.array.count; ++i) {
    // Each element is converted by the array's base type, and a single failure fails the whole
    // call.
    if (!DllWriteNumber(base, (*item.array.values)[item.array.start + i], elements + i * size)) {
      throw BuildFailure{MsgId::DllArgumentMismatch, true};
    }
  }
  item.offset = PutAddress(elements);
}

// ---- write-back

// Only an existing variable, element or hash entry receives a value: a
// literal, an expression or an undeclared name receives nothing.
void DllCallState::Assign(const Item& item, const ScriptValue& value) {
  const std::u16string& text = Text(item);
  IndexedName parts;
  if (!SplitIndexedName(TrimBlanks(text), parts) || parts.name.empty()) return;
  if (!FindVariable(engine_, parts.name, frame_) && !FindHashTable(engine_, parts.name, frame_)) return;
  // noAutoDeclare keeps SetValue from creating a variable. The text may carry indexes, in which
  // case an element receives the value.
  engine_.SetValue(text, value, /*flat=*/false, /*noAutoDeclare=*/true, frame_);
}

std::u16string DllCallState::TextFromStorage(const Item& item, bool toTerminator) {
  Storage& storage = storage_[item.position - 1];
  const std::int32_t base = item.code & ~kDllVarFlag;
  // An inline text lives in its structure; everything else in its private copy.
  const bool inlineText = item.block != 0 && (item.code & kDllVarFlag) == 0;
  const std::uint8_t* bytes = inlineText ? BlockAt(item.block).bytes + item.offset : storage.Bytes();
  if (IsWideText(base)) {
    // Reads the full passed length: a PWCHAR of 6 bytes gives 3 characters even with a NUL among
    // them, while toTerminator cuts at the first NUL.
    std::u16string text(storage.length / 2, u'\0');
    std::memcpy(text.data(), bytes, storage.length);
    if (toTerminator) text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
  }
  std::string ansi(reinterpret_cast<const char*>(bytes), storage.length);
  if (toTerminator) ansi.resize(std::strlen(ansi.c_str()));
  return platform::AnsiToWide(ansi);
}

void DllCallState::WriteBackItem(const Item& item) {
  const std::int32_t base = item.code & ~kDllVarFlag;
  const bool isVar = (item.code & kDllVarFlag) != 0;
  const bool inStructure = item.block != 0;
  // VOID items and items passed as a null pointer have nothing to read back.
  if (base == kDllVoid || item.passedNull) return;
  const std::uint8_t* member = BlockAt(item.block).bytes + item.offset;
  // Arrays are copied back element by element into the script array range that FindArray recorded.
  if (item.isArray) {
    Storage& storage = storage_[item.position - 1];
    const std::size_t size = DllLayoutOf(base).bytes;
    for (std::size_t i = 0; i < item.array.count; ++i) {
      (*item.array.values)[item.array.start + i] = DllReadNumber(base, storage.Bytes() + i * size);
    }
    return;
  }
  if (IsText(base)) {
    if (isVar) {
      // STRING and WSTRING end at the first NUL; PCHAR and PWCHAR keep all.
      Assign(item, ScriptValue::Wide(TextFromStorage(item, base == kDllString || base == kDllWString)));
    } else if (inStructure) {
      Assign(item, ScriptValue::Wide(TextFromStorage(item, false)));
    }
    return;
  }
  if (base == kDllDword && item.hasStorage && !isVar) return;  // a text passed by address
  if (base == kDllVariant) {
    // A top-level by-value variant is not read back. A var variant, or a variant in a structure,
    // is read through the address stored in its slot.
    if (!isVar && !inStructure) return;
    DllAddress address = 0;
    std::memcpy(&address, member, 4);
    if (const void* record = addresses_.Resolve(address)) Assign(item, native_.ReadVariant(record));
    return;
  }
  if (base == kDllSafeArray) {
    if (!inStructure) return;
    DllAddress address = 0;
    std::memcpy(&address, member, 4);
    if (const void* array = addresses_.Resolve(address)) Assign(item, native_.ReadSafeArray(array));
    return;
  }
  // Var numbers come from the private copy and structure members from the block; top-level
  // by-value numbers are not read back.
  if (isVar) {
    Assign(item, DllReadNumber(base, storage_[item.position - 1].Bytes()));
  } else if (inStructure) {
    Assign(item, DllReadNumber(base, member));
  }
}

void DllCallState::WriteBack() {
  for (const Item& item : items_) {
    // A failure reported during one assignment ends the write-back.
    if (engine_.RunFailed) return;
    WriteBackItem(item);
  }
}

// The return codes that Function accepts; any other code is reported as a wrong return type.
bool ValidReturn(std::int32_t code) { return (code >= 1 && code <= 14) || (code >= 16 && code <= 18); }

ScriptValue ReadReturnText(std::int32_t code, DllAddress address, DllAddresses& addresses) {
  const void* text = addresses.Resolve(address);
  // An address that resolves to nothing gives the empty string.
  if (text == nullptr) return ScriptValue::Wide(u"");
  if (IsWideText(code)) return ScriptValue::Wide(std::u16string(static_cast<const char16_t*>(text)));
  return ScriptValue::Wide(platform::AnsiToWide(static_cast<const char*>(text)));
}

ScriptValue ConvertReturn(std::int32_t code, const DllOutcome& outcome, DllAddresses& addresses) {
  // Integer results other than LONGLONG use the low 32 bits of outcome.integer.
  const auto low = static_cast<std::uint32_t>(outcome.integer);
  switch (code) {
    case kDllFloat:
      // FLOAT is narrowed to float first, so the value keeps single precision.
      return ScriptValue::Number(static_cast<double>(static_cast<float>(outcome.real)));
    case kDllDouble:
    case kDllExtended:
      return ScriptValue::Number(static_cast<double>(outcome.real));
    case kDllLongLong:
      return ScriptValue::Number(static_cast<double>(static_cast<std::int64_t>(outcome.integer)));
    case kDllString:
    case kDllPChar:
    case kDllWString:
    case kDllPWChar:
      return ReadReturnText(code, low, addresses);
    default:
      return DllReadNumber(code, &low);
  }
}

}  // namespace

// Finds the library's cache entry by name, or else takes the first entry with an empty name; a
// full cache is reported as an error.
void* DllCaller::Library(TUScript& engine, THensuFmt& frame, const std::u16string& library) {
  CacheEntry* entry = nullptr;
  for (CacheEntry& candidate : cache_) {
    if (candidate.name == library) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    for (CacheEntry& candidate : cache_) {
      if (candidate.name.empty()) {
        entry = &candidate;
        break;
      }
    }
  }
  if (entry == nullptr) {
    engine.ReportError(std::u16string(engine.Msg(MsgId::DllCacheFull)) + library, &frame);
    return nullptr;
  }
  // The name is stored even when the load fails, so a later call finds the same entry with a null
  // module and retries the load.
  if (entry->module == nullptr) {
    entry->name = library;
    entry->module = native_->LoadModule(platform::WideToAnsi(library));
  }
  if (entry->module == nullptr) engine.ReportError(std::u16string(engine.Msg(MsgId::DllNotLoaded)) + library, &frame);
  return entry->module;
}

const DllDeclaration& DllCaller::Parsed(std::u16string_view text, DllDeclaration& spare) {
  // Parsed declarations are keyed by their whole text.
  if (const auto found = declarations_.find(text); found != declarations_.end()) return found->second;
  // Declarations built at run time could grow the map without end.
  if (declarations_.size() >= kMaxDeclarations) {
    // Beyond the cap the parse goes into the caller's spare, which is valid only while spare
    // lives.
    spare = ParseDllDeclaration(text);
    return spare;
  }
  return declarations_.try_emplace(std::u16string(text), ParseDllDeclaration(text)).first->second;
}

void* DllCaller::Function(TUScript& engine, THensuFmt& frame, const DllDeclaration& declaration,
                          std::u16string_view name, bool& missing) {
  missing = false;
  const std::u16string& library = declaration.library;
  // One function name may be resolved in several libraries, each kept with its library name.
  if (const auto found = functions_.find(name); found != functions_.end()) {
    for (const ResolvedFunction& known : found->second) {
      if (known.library == library) return known.address;
    }
  }
  void* module = Library(engine, frame, library);
  if (module == nullptr) return nullptr;
  // A cached address was stored only after this check passed, so the check runs just on the
  // uncached path.
  if (!ValidReturn(declaration.returnCode)) {
    engine.ReportError(engine.Msg(MsgId::DllReturnType), &frame, false, false);
    return nullptr;
  }
  void* function = native_->FindFunction(module, platform::WideToAnsi(name));
  // missing tells an absent export apart from a failure that was already reported (a null module
  // or a bad return type).
  missing = function == nullptr;
  // Libraries are never unloaded, so a found address stays valid; a missing
  // export is looked for again next time, as a library that failed to load is.
  if (function != nullptr && functionCount_ < kMaxFunctions) {
    functions_[std::u16string(name)].push_back({library, function});
    ++functionCount_;
  }
  return function;
}

void DllCaller::Call(TUScript& engine, std::u16string_view name, std::u16string_view declarationText,
                     ScriptValue& result, THensuFmt& frame, const std::vector<std::u16string>& argumentTexts,
                     const std::vector<ScriptValue>& argumentValues) {
  // UInt8 0 is the answer of a VOID function and of every early return.
  result = ScriptValue::UInt8(0);
  DllDeclaration spare;
  const DllDeclaration& declaration = Parsed(declarationText, spare);
  DllCallState state(engine, frame, *native_, argumentTexts, argumentValues, declaration.packed);
  try {
    // Build failures are reported once here, with the function name appended when there are too
    // many parameters.
    state.Build(declaration.steps);
  } catch (const BuildFailure& failure) {
    std::u16string message(engine.Msg(failure.id));
    if (failure.id == MsgId::DllTooManyParameters) message += name;
    engine.ReportError(message, &frame, false, failure.catchable);
    return;
  }
  // An unclosed structure is reported as not catchable.
  if (state.Open()) {
    engine.ReportError(engine.Msg(MsgId::DllStructureOpen), &frame, false, false);
    return;
  }
  if (declaration.library.empty()) {
    engine.ReportError(engine.Msg(MsgId::DllNoLibrary), &frame, false, false);
    return;
  }
  const std::int32_t returnCode = declaration.returnCode;
  bool missing = false;
  void* function = Function(engine, frame, declaration, name, missing);
  if (missing) {
    // A missing function with a text return type answers null and reports no error.
    if (IsText(returnCode)) {
      result = ScriptValue::Null();
      return;
    }
    engine.ReportError(std::u16string(engine.Msg(MsgId::DllNoFunction)) + std::u16string(name), &frame);
    return;
  }
  // Function has already reported this failure.
  if (function == nullptr) return;

  const bool variantResult = returnCode == kDllVariant || returnCode == kDllSafeArray;
  const std::size_t argumentBytes = state.ArgumentBytes();
  std::vector<std::uint8_t> stack;
  const std::uint8_t* arguments = state.Arguments();
  std::size_t bytes = argumentBytes;
  // For example, 12 argument bytes become 16, with the result variant's address in the first slot.
  if (variantResult) {
    // The function fills a VARIANT whose address comes first.
    stack.resize(argumentBytes + 4);
    const DllAddress address = state.Addresses().Publish(state.ResultVariant());
    std::memcpy(stack.data(), &address, 4);
    std::memcpy(stack.data() + 4, arguments, argumentBytes);
    arguments = stack.data();
    bytes += 4;
  }
  const bool realResult = returnCode == kDllFloat || returnCode == kDllDouble || returnCode == kDllExtended;
  // realResult tells Invoke to take the result as a real number, which arrives in outcome.real.
  const DllOutcome outcome = native_->Invoke(function, arguments, bytes, realResult, state.Addresses());
  if (outcome.faulted) {
    char16_t code[16];
    const char16_t* digits = u"0123456789ABCDEF";
    // Eight uppercase hex digits, most significant first; for example, 0x1A2B gives "00001A2B".
    for (int i = 0; i < 8; ++i) code[7 - i] = digits[(outcome.faultCode >> (4 * i)) & 15];
    engine.ReportError(
        std::u16string(engine.Msg(MsgId::DllFault)) + std::u16string(name) + u" (0x" + std::u16string(code, 8) + u")",
        &frame);
    return;
  }
  if (outcome.stackMismatch != 0) {
    // Shows the bytes pushed and the bytes plus stackMismatch; for example, 8 pushed with a
    // mismatch of 4 reads "8 / 12".
    engine.ReportError(std::u16string(engine.Msg(MsgId::DllStackMismatch)) + std::u16string(name) + u" (" +
                           NumberToText(static_cast<double>(bytes)) + u" / " +
                           NumberToText(static_cast<double>(static_cast<std::int64_t>(bytes) + outcome.stackMismatch)) +
                           u")",
                       &frame);
    return;
  }
  if (returnCode == kDllVoid) {
    // nothing: the result stays 0
  } else if (variantResult) {
    result = native_->ReadVariant(state.ResultVariant());
  } else {
    result = ConvertReturn(returnCode, outcome, state.Addresses());
  }
  // Write-back runs only after a normal return, once result is set; a fault or a stack mismatch
  // skips it.
  state.WriteBack();
}

}  // namespace kobu
