#include "engine/eval_cache.h"

#include <cstring>

namespace kobu {

struct ExpressionCache::Entry {
  std::unique_ptr<CompiledExpression> expression;
  std::atomic<Entry*> next{nullptr};
};

struct ExpressionCache::Chunk {
  std::atomic<Entry*> heads[kChunkSize] = {};
};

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
    if (source.size() == text.size() && std::memcmp(source.data(), text.data(), text.size() * sizeof(char16_t)) == 0) {
      return entry->expression.get();
    }
  }
  return nullptr;
}

CompiledExpression* ExpressionCache::Insert(std::size_t statement, std::unique_ptr<CompiledExpression>& expression) {
  if (statement >= kMaxStatements) return expression.get();
  std::atomic<Chunk*>& slot = chunks_[statement >> kChunkBits];
  Chunk* chunk = slot.load(std::memory_order_acquire);
  if (!chunk) {
    auto fresh = std::make_unique<Chunk>();
    if (slot.compare_exchange_strong(chunk, fresh.get(), std::memory_order_acq_rel)) chunk = fresh.release();
  }
  auto entry = std::make_unique<Entry>();
  entry->expression = std::move(expression);
  std::atomic<Entry*>* link = &chunk->heads[statement & (kChunkSize - 1)];
  for (int count = 0;; ++count) {
    Entry* current = link->load(std::memory_order_acquire);
    while (!current) {
      if (count >= kMaxEntriesPerStatement) {
        expression = std::move(entry->expression);
        return expression.get();
      }
      if (link->compare_exchange_weak(current, entry.get(), std::memory_order_acq_rel)) {
        return entry.release()->expression.get();
      }
    }
    if (current->expression->source == entry->expression->source) return current->expression.get();
    link = &current->next;
  }
}

void ExpressionCache::Clear() {
  for (std::size_t i = 0; i < kChunkCount; ++i) {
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
