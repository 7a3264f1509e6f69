/*
 * Maps text keys to script values in a fixed, prime number of buckets. A key becomes UTF-8 bytes,
 * folded first unless the table is case-sensitive, and is hashed by the function hashKind selects;
 * its bucket is the hash modulo the bucket count. Each bucket holds parallel lists of entries and
 * their hashes. Beside them, keys_ keeps each key as written, in insertion order or, when sorted,
 * in CompareKeys order; Put and Remove update both.
 */
#include "engine/hash_table.h"

#include <algorithm>

#include "engine/text_util.h"

namespace kobu {

namespace {

// Trial division by 2, 3, then the pairs 6k-1 and 6k+1; d <= n / d stops at the square root
// without computing d*d. For example, 35 fails at d = 5.
bool IsPrime(int n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  if (n % 3 == 0) return n == 3;
  for (int d = 5; d <= n / d; d += 6) {
    if (n % d == 0 || n % (d + 2) == 0) return false;
  }
  return true;
}

// Key-list order: without regard to case first; a case-sensitive table breaks
// ties by the exact code units so that "ABC" and "abc" have a fixed order.
int CompareKeys(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  // Folded code units decide first, then length. "AB" and "ab" fold equal and have the same
  // length, so only a case-sensitive table reaches the exact comparison, where "AB" (0x41) sorts
  // before "ab" (0x61).
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!caseSensitive) return 0;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

}  // namespace

namespace {

// The UTF-8 form of text, each character folded first when foldCase is set
// (one pass, no folded copy of the key).
std::string Utf8Form(std::u16string_view text, bool foldCase) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = foldCase ? FoldCase(text[i]) : text[i];
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. Any other unit is encoded as it stands.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return bytes;
}

}  // namespace

std::string ToUtf8Bytes(std::u16string_view text) { return Utf8Form(text, false); }

// A prime n is kept, and non-primes up to 4 give 5. Otherwise the pairs m + 2 and m, with m = 6k-1
// starting at (n + 1) / 6 * 6 - 1, are tried upward; for 20, m = 17 and 19 is prime, so 19.
int TSZHash::AdjustToPrime(int n) {
  if (IsPrime(n)) return n;
  if (n == 4) return 5;
  if (n < 4) return 5;
  for (int m = (n + 1) / 6 * 6 - 1;; m += 6) {
    if (IsPrime(m + 2)) return m + 2;
    if (IsPrime(m)) return m;
  }
}

// Arithmetic wraps modulo 2^32. Kind 3 on "ab" gives 0 * 31 ^ 0x61 = 97, then 97 * 31 = 3007 ^
// 0x62 = 3037. Kinds other than 1, 3 and 4 rotate left by 5, then xor.
std::uint32_t TSZHash::HashBytes(std::string_view bytes, int kind) {
  std::uint32_t h = 0;
  for (unsigned char b : bytes) {
    switch (kind) {
      case 1:
        h = h * 43 ^ b;
        break;
      case 3:
        h = h * 31 ^ b;
        break;
      case 4: {
        h = (h << 4) + b;
        // The top four bits are xored back into bits 4 to 7 and then cleared, so h stays below
        // 2^28.
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
        break;
      }
      default:
        h = ((h << 5) | (h >> 27)) ^ b;
        break;
    }
  }
  return h;
}

// hashes_ and probes_ get one element per bucket, so a single bucket index serves all three.
TSZHash::TSZHash(std::int64_t options, int requestedSize, int hashKind)
    : caseSensitive_((options & kHashCaseCare) != 0),
      sorted_((options & kHashSort) != 0),
      hashKind_(hashKind),
      buckets_(static_cast<std::size_t>(AdjustToPrime(requestedSize))),
      hashes_(buckets_.size()),
      probes_(buckets_.size(), 0) {}

std::string TSZHash::KeyBytes(std::u16string_view key) const { return Utf8Form(key, !caseSensitive_); }

// The cheap hash is compared before the bytes. probes_ records the entries looked at: i + 1 when
// found at i, the list size on a miss.
int TSZHash::Search(std::size_t bucket, std::uint32_t hash, const std::string& bytes) {
  const TSZSubList& list = buckets_[bucket];
  const std::vector<std::uint32_t>& hashes = hashes_[bucket];
  int probes = 0;
  int found = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ++probes;
    if (hashes[i] == hash && list[i].key == bytes) {
      found = static_cast<int>(i);
      break;
    }
  }
  probes_[bucket] = probes;
  return found;
}

// Sorted tables binary-search in the order InsertKey used; unsorted ones scan, skipping keys of
// another length.
int TSZHash::KeyListPosition(std::u16string_view key) const {
  if (sorted_) {
    auto it =
        std::lower_bound(keys_.begin(), keys_.end(), key, [this](const std::u16string& entry, std::u16string_view k) {
          return CompareKeys(entry, k, caseSensitive_) < 0;
        });
    if (it != keys_.end() && CompareKeys(*it, key, caseSensitive_) == 0) return static_cast<int>(it - keys_.begin());
    return -1;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const std::u16string& entry = keys_[i];
    if (entry.size() != key.size()) continue;
    if (caseSensitive_ ? entry == key : CompareKeys(entry, key, false) == 0) return static_cast<int>(i);
  }
  return -1;
}

void TSZHash::InsertKey(std::u16string_view key) {
  if (!sorted_) {
    keys_.emplace_back(key);
    return;
  }
  auto it = std::upper_bound(
      keys_.begin(), keys_.end(), key,
      [this](std::u16string_view k, const std::u16string& entry) { return CompareKeys(k, entry, caseSensitive_) < 0; });
  keys_.emplace(it, key);
}

TSZHash::Place TSZHash::Locate(std::u16string_view key) {
  Place place{KeyBytes(key)};
  place.hash = HashBytes(place.bytes, hashKind_);
  place.bucket = place.hash % buckets_.size();
  place.position = Search(place.bucket, place.hash, place.bytes);
  return place;
}

// Answers 1 for a new key, which also enters the key list, and 0 when an existing value was
// replaced.
int TSZHash::Put(std::u16string_view key, const ScriptValue& value) {
  Place place = Locate(key);
  if (place.position >= 0) {
    buckets_[place.bucket][static_cast<std::size_t>(place.position)].value = value;
    return 0;
  }
  InsertKey(key);
  buckets_[place.bucket].push_back(TSZHashData{value, std::move(place.bytes)});
  hashes_[place.bucket].push_back(place.hash);
  return 1;
}

// The pointer points into the bucket's vector, so a later Put or Remove on that bucket may move
// it.
ScriptValue* TSZHash::Find(std::u16string_view key) {
  const Place place = Locate(key);
  return place.position < 0 ? nullptr : &buckets_[place.bucket][static_cast<std::size_t>(place.position)].value;
}

// The same index leaves both parallel lists. The key-list entry is looked up separately because
// its order differs.
bool TSZHash::Remove(std::u16string_view key) {
  const Place place = Locate(key);
  if (place.position < 0) return false;
  TSZSubList& list = buckets_[place.bucket];
  list.erase(list.begin() + place.position);
  std::vector<std::uint32_t>& hashes = hashes_[place.bucket];
  hashes.erase(hashes.begin() + place.position);
  const int listPosition = KeyListPosition(key);
  if (listPosition >= 0) keys_.erase(keys_.begin() + listPosition);
  return true;
}

void TSZHash::Clear() {
  for (TSZSubList& list : buckets_) list.clear();
  for (std::vector<std::uint32_t>& hashes : hashes_) hashes.clear();
  std::fill(probes_.begin(), probes_.end(), 0);
  keys_.clear();
}

}  // namespace kobu
