/*
 * Keeps a ring of files opened ahead of the listing's walk, in entry order. Start sizes the
 * buffers, Before fills the ring through ReadBlock, and Take gives up the front file once the
 * entries already passed are closed.
 */
#include "modules/module_read_ahead.h"

namespace modules {

void ModuleReadAhead::Start(dos::File listing, std::size_t record_size, int window) {
  Stop();
  listing_ = std::move(listing);
  record_size_ = record_size;
  window_ = record_size ? window : 0;
  block_.resize(record_size_ * static_cast<std::size_t>(window_ > 0 ? window_ : 0));
  scratch_.resize(window_ > 0 ? kAskedBytes : 0);
  ring_.resize(window_ > 0 ? static_cast<std::size_t>(window_) + 1 : 0);
}

void ModuleReadAhead::PopFront() {
  first_ = (first_ + 1) % ring_.size();
  --held_;
}

void ModuleReadAhead::DropPassed() {
  while (held_ != 0 && Front().index < current_) {
    (void)Front().file.Close();
    PopFront();
  }
}

std::optional<ModuleReadAhead::Early> ModuleReadAhead::Take(const common::Text& open_path) {
  DropPassed();
  if (held_ == 0 || Front().index != current_ || Front().path != open_path) return std::nullopt;
  // PopFront only moves the index, so this reference stays good after it.
  Ahead& front = Front();
  PopFront();
  Early early{std::move(front.file), std::nullopt};
  if (front.has_bytes) early.bytes = std::span<const std::uint8_t>(front.bytes);
  return early;
}

void ModuleReadAhead::Stop() {
  while (held_ != 0) {
    (void)Front().file.Close();
    PopFront();
  }
  first_ = 0;
  (void)listing_.Close();
  // A window of 0 makes Before return early until the next Start.
  window_ = 0;
  next_ = 0;
  current_ = 0;
  block_records_ = 0;
  block_first_ = 0;
}

bool ModuleReadAhead::ReadBlock() {
  block_first_ = next_;
  block_records_ = 0;
  dos::Result<std::size_t> read = listing_.ReadAt(static_cast<std::uint64_t>(next_) * record_size_, block_);
  if (!read) return false;
  // The division drops an incomplete record at the listing's end.
  block_records_ = *read / record_size_;
  return block_records_ > 0;
}

}  // namespace modules
