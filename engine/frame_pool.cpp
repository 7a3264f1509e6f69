/*
 * Spare frames form a stack: Take pops the frame Give pushed last, or makes a new one, and Give
 * resets a frame before keeping it.
 */
#include "engine/frame_pool.h"

#include <utility>

namespace kobu {

std::unique_ptr<THensuFmt> FramePool::Take() {
  if (spare_.empty()) return std::make_unique<THensuFmt>();
  std::unique_ptr<THensuFmt> frame = std::move(spare_.back());
  spare_.pop_back();
  return frame;
}

void FramePool::Give(std::unique_ptr<THensuFmt> frame) {
  if (spare_.size() >= kMaxSpare) return;  // destroyed here
  frame->Reset();
  spare_.push_back(std::move(frame));
}

}  // namespace kobu
