/*
 * Caches compiled expressions by statement index in a two-level table. The high bits of the index
 * pick a chunk that is allocated on first use, and the low bits pick a slot holding a linked list
 * of compiled texts. SeenBefore records a fingerprint the first time a text is evaluated, so the
 * caller compiles only the second time. Insert then appends the code and Find matches it by exact
 * text. Chunk pointers and list links are atomics set by compare-and-swap, so Find walks the lists
 * without locks; entries are freed only by Clear.
 */
#include "engine/eval_cache.h"

#include <cstring>

namespace kobu {

// Owns its compiled code; next leads to later entries of the same statement slot.
struct ExpressionCache::Entry {
  std::unique_ptr<CompiledExpression> expression;
  std::atomic<Entry*> next{nullptr};
};

struct ExpressionCache::Chunk {
  std::atomic<Entry*> heads[kChunkSize] = {};
  // Fingerprints of texts evaluated once (0: none).
  std::atomic<std::uint32_t> seen[kChunkSize][kSeenPerStatement] = {};
};

namespace {

// FNV-1a over the text, never 0.
std::uint32_t Fingerprint(std::u16string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char16_t c : text) {
    hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
  }
  // 0 marks an empty seen slot, so a hash of 0 becomes 1. Two texts with equal fingerprints count
  // as seen alike.
  return hash == 0 ? 1 : hash;
}

}  // namespace

ExpressionCache::ExpressionCache() : chunks_(new std::atomic<Chunk*>[kChunkCount]) {
  for (std::size_t i = 0; i < kChunkCount; ++i) chunks_[i].store(nullptr, std::memory_order_relaxed);
}

ExpressionCache::~ExpressionCache() { Clear(); }

CompiledExpression* ExpressionCache::Find(std::size_t statement, std::u16string_view text) const {
  if (statement >= kMaxStatements) return nullptr;
  const Chunk* chunk = chunks_[statement >> kChunkBits].load(std::memory_order_acquire);
  if (!chunk) return nullptr;
  for (const Entry* entry = chunk->heads[statement & (kChunkSize - 1)].load(std::memory_order_acquire); entry;
       entry = entry->next.load(std::memory_order_acquire)) {
    const std::u16string& source = entry->expression->source;
    // Exact comparison of code units, so two texts that merely share a fingerprint never share
    // code.
    if (source.size() == text.size() && std::memcmp(source.data(), text.data(), text.size() * sizeof(char16_t)) == 0) {
      return entry->expression.get();
    }
  }
  return nullptr;
}

ExpressionCache::Chunk* ExpressionCache::ChunkFor(std::size_t statement) {
  std::atomic<Chunk*>& slot = chunks_[statement >> kChunkBits];
  Chunk* chunk = slot.load(std::memory_order_acquire);
  if (!chunk) {
    auto fresh = std::make_unique<Chunk>();
    // On a lost race, compare_exchange_strong loads the winner's chunk into chunk, and fresh frees
    // its own.
    if (slot.compare_exchange_strong(chunk, fresh.get(), std::memory_order_acq_rel)) chunk = fresh.release();
  }
  return chunk;
}

bool ExpressionCache::SeenBefore(std::size_t statement, std::u16string_view text) {
  if (statement >= kMaxStatements) return false;
  std::atomic<std::uint32_t>* seen = ChunkFor(statement)->seen[statement & (kChunkSize - 1)];
  const std::uint32_t print = Fingerprint(text);
  std::size_t free = kSeenPerStatement;
  for (std::size_t i = 0; i < kSeenPerStatement; ++i) {
    const std::uint32_t stored = seen[i].load(std::memory_order_relaxed);
    if (stored == print) return true;
    // Remembers the first empty slot, used only if the text is not already there.
    if (stored == 0 && free == kSeenPerStatement) free = i;
  }
  // All taken (texts built at run time): one of them makes room.
  seen[free < kSeenPerStatement ? free : print % kSeenPerStatement].store(print, std::memory_order_relaxed);
  return false;
}

CompiledExpression* ExpressionCache::Insert(std::size_t statement, std::unique_ptr<CompiledExpression>& expression) {
  // Out of range: the expression stays in the caller's unique_ptr, and the returned pointer lives
  // as long as it.
  if (statement >= kMaxStatements) return expression.get();
  Chunk* chunk = ChunkFor(statement);
  auto entry = std::make_unique<Entry>();
  entry->expression = std::move(expression);
  std::atomic<Entry*>* link = &chunk->heads[statement & (kChunkSize - 1)];
  // count is the number of entries passed while walking to the tail, where the new entry is
  // appended.
  for (int count = 0;; ++count) {
    Entry* current = link->load(std::memory_order_acquire);
    while (!current) {
      if (count >= kMaxEntriesPerStatement) {
        // List full: ownership goes back to the caller's unique_ptr.
        expression = std::move(entry->expression);
        return expression.get();
      }
      // If this fails, another thread linked first; current then holds its entry, whose text is
      // compared below.
      if (link->compare_exchange_weak(current, entry.get(), std::memory_order_acq_rel)) {
        return entry.release()->expression.get();
      }
    }
    // Same text already cached: the new entry is destroyed with entry.
    if (current->expression->source == entry->expression->source) return current->expression.get();
    link = &current->next;
  }
}

void ExpressionCache::Clear() {
  for (std::size_t i = 0; i < kChunkCount; ++i) {
    // Detaching the chunk first makes Find see no chunk for these statements.
    Chunk* chunk = chunks_[i].exchange(nullptr, std::memory_order_acq_rel);
    if (!chunk) continue;
    for (auto& head : chunk->heads) {
      Entry* entry = head.load(std::memory_order_relaxed);
      while (entry) {
        Entry* next = entry->next.load(std::memory_order_relaxed);
        delete entry;
        entry = next;
      }
    }
    delete chunk;
  }
}

}  // namespace kobu
