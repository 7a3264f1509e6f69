#pragma once
// Compiled expressions kept per statement for one run. A statement's entries
// are keyed by their text, so an entry made for other text is simply not found:
// the cache can never change a result, only save the compilation.
//
// Script threads share the cache without a lock: entries are only ever
// appended (with compare-and-swap) and freed by Clear, which runs while no
// script thread exists (loading and EndRun).

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/eval_compile.h"

namespace kobu {

class ExpressionCache {
 public:
  ExpressionCache();
  ~ExpressionCache();
  ExpressionCache(const ExpressionCache&) = delete;
  ExpressionCache& operator=(const ExpressionCache&) = delete;

  // The code compiled from exactly this text for the statement, or null. The
  // code is not const: its names learn their variable slots as it runs.
  CompiledExpression* Find(std::size_t statement, std::u16string_view text) const;
  // Stores the code and answers the entry to use: the stored one, one that
  // another thread stored first for the same text, or the argument itself when
  // the statement has no room left (then the caller keeps ownership).
  CompiledExpression* Insert(std::size_t statement, std::unique_ptr<CompiledExpression>& expression);
  // Whether the statement evaluated this text before without compiling it;
  // notes it otherwise. Only a fingerprint of the text is kept, so the answer
  // may be wrong either way, which costs at most a compilation too many or
  // too few: the caller compiles on true and reads the text directly on false.
  bool SeenBefore(std::size_t statement, std::u16string_view text);
  void Clear();

  // A statement beyond this number is never cached.
  static constexpr std::size_t kMaxStatements = std::size_t{1} << 22;
  // Texts per statement: its own expression plus the argument texts that its
  // calls evaluate; more than this (texts built at run time) are compiled
  // afresh every time.
  static constexpr int kMaxEntriesPerStatement = 8;

 private:
  struct Entry;
  struct Chunk;
  static constexpr std::size_t kChunkBits = 10;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kChunkCount = kMaxStatements / kChunkSize;
  // Texts per statement whose first evaluation is remembered at once.
  static constexpr std::size_t kSeenPerStatement = 4;

  Chunk* ChunkFor(std::size_t statement);

  std::unique_ptr<std::atomic<Chunk*>[]> chunks_;
};

}  // namespace kobu
