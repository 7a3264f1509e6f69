#pragma once
// Frames of returned calls kept for the next call on the same thread: a call
// then reuses the frame's lists instead of allocating them again, which is
// most of what a small function costs besides running its statements.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/frame.h"

namespace kobu {

class FramePool {
 public:
  // A frame in its initial state, reused when one is spare.
  std::unique_ptr<THensuFmt> Take();
  // Empties the frame at once (its values, objects among them, are released
  // now, as when a frame is destroyed) and keeps it for reuse.
  void Give(std::unique_ptr<THensuFmt> frame);

  // Frames kept at most; deeper recursion allocates and frees as usual.
  static constexpr std::size_t kMaxSpare = 32;

 private:
  std::vector<std::unique_ptr<THensuFmt>> spare_;
};

// Gives a frame back to its pool when the call ends, unless the frame was
// handed on (a THREAD's frame belongs to the thread).
class PooledFrame {
 public:
  explicit PooledFrame(FramePool& pool) : pool_(pool), frame_(pool.Take()) {}
  ~PooledFrame() {
    if (frame_) pool_.Give(std::move(frame_));
  }
  PooledFrame(const PooledFrame&) = delete;
  PooledFrame& operator=(const PooledFrame&) = delete;

  THensuFmt& operator*() const { return *frame_; }
  THensuFmt* operator->() const { return frame_.get(); }
  std::unique_ptr<THensuFmt> Release() { return std::move(frame_); }

 private:
  FramePool& pool_;
  std::unique_ptr<THensuFmt> frame_;
};

}  // namespace kobu
