#pragma once
// TSZHash: the hash table behind HASHTBL variables. Entries live in bucket
// lists keyed by the UTF-8 bytes of the (case-folded) key; a separate key list
// remembers the keys as first written, in insertion order or sorted, because
// scripts walk a table by position (HASH_KEY, HASH_VAL).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace kobu {

// Options of `HASHTBL name = options`.
inline constexpr std::int64_t kHashCaseCare = 4096;  // HASH_CASECARE: keys are case-sensitive
inline constexpr std::int64_t kHashSort = 8192;      // HASH_SORT: the key list is kept sorted
inline constexpr std::int64_t kHashOptionMask = kHashCaseCare | kHashSort;

// Special index values of a hash table read and the assignment that empties it.
inline constexpr std::int64_t kHashKey = 101;
inline constexpr std::int64_t kHashVal = 102;
inline constexpr std::int64_t kHashExists = 103;
inline constexpr std::int64_t kHashRemove = 104;
inline constexpr double kHashRemoveAll = 901;

struct TSZHashData {
  ScriptValue value;
  std::string key;  // UTF-8 of the key, upper-cased first unless case-sensitive
};
using TSZSubList = std::vector<TSZHashData>;

class TSZHash {
 public:
  static constexpr int kRequestedSize = 1023;  // becomes the prime 1021
  static constexpr int kScriptHashKind = 2;

  explicit TSZHash(std::int64_t options = 0, int requestedSize = kRequestedSize, int hashKind = kScriptHashKind);

  // 1 when the key was new, 0 when its value was replaced.
  int Put(std::u16string_view key, const ScriptValue& value);
  // The entry's value, or nullptr. The pointer is valid until the next Put,
  // Remove or Clear.
  ScriptValue* Find(std::u16string_view key);
  bool Remove(std::u16string_view key);
  int Count() const { return static_cast<int>(keys_.size()); }
  // Position in key-list order; the caller keeps i within 0 .. Count() - 1.
  const std::u16string& KeyAt(int i) const { return keys_[static_cast<std::size_t>(i)]; }
  ScriptValue* ValueAt(int i) { return Find(KeyAt(i)); }
  void Clear();
  void Assign(const TSZHash& other) { *this = other; }

  bool CaseSensitive() const { return caseSensitive_; }
  bool Sorted() const { return sorted_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  // Comparisons made by the last search in that bucket (a statistic only).
  int ProbeCount(int bucket) const { return probes_[static_cast<std::size_t>(bucket)]; }

  // The bucket count rule: a prime stays, 4 becomes 5, anything else moves to
  // the next prime of the form 6k +- 1 found by the upward walk.
  static int AdjustToPrime(int n);
  // Kind 1: h*43 ^ b; kind 2: rotate left 5 ^ b; kind 3: h*31 ^ b; kind 4: ELF.
  static std::uint32_t HashBytes(std::string_view bytes, int kind);

 private:
  std::string KeyBytes(std::u16string_view key) const;
  // Position in the bucket, or -1; counts the probes. hash is the key's full
  // hash, which rules out nearly every other entry without comparing bytes.
  int Search(std::size_t bucket, std::uint32_t hash, const std::string& bytes);
  // Where a key's entry is or would go: its bytes, full hash, bucket, and
  // position in the bucket (-1 when absent).
  struct Place {
    std::string bytes;
    std::uint32_t hash = 0;
    std::size_t bucket = 0;
    int position = -1;
  };
  Place Locate(std::u16string_view key);
  int KeyListPosition(std::u16string_view key) const;
  void InsertKey(std::u16string_view key);

  bool caseSensitive_;
  bool sorted_;
  int hashKind_;
  std::vector<std::u16string> keys_;
  std::vector<TSZSubList> buckets_;
  // The full hash of each entry, in step with buckets_: a bucket holds many
  // keys once a table grows past its bucket count, and comparing these is far
  // cheaper than comparing the keys.
  std::vector<std::vector<std::uint32_t>> hashes_;
  std::vector<int> probes_;
};

// UTF-8 form of a UTF-16 text; a lone surrogate is encoded as its own code
// point so that different texts never share a form.
std::string ToUtf8Bytes(std::u16string_view text);

}  // namespace kobu
