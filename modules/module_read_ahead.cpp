#include "modules/module_read_ahead.h"

namespace modules {

void ModuleReadAhead::Start(dos::File listing, std::size_t record_size, int window) {
  Stop();
  listing_ = std::move(listing);
  record_size_ = record_size;
  window_ = record_size ? window : 0;
  block_.resize(record_size_ * static_cast<std::size_t>(window_ > 0 ? window_ : 0));
  scratch_.resize(window_ > 0 ? kAskedBytes : 0);
}

std::optional<ModuleReadAhead::Early> ModuleReadAhead::Take(const common::Text& open_path) {
  // Opened for entries the walk has passed: a close of a file only read loses nothing.
  while (!ahead_.empty() && ahead_.front().index < current_) {
    (void)ahead_.front().early.file.Close();
    ahead_.pop_front();
  }
  if (ahead_.empty() || ahead_.front().index != current_ || ahead_.front().path != open_path) {
    return std::nullopt;
  }
  Early early = std::move(ahead_.front().early);
  ahead_.pop_front();
  return early;
}

void ModuleReadAhead::Stop() {
  for (Ahead& ahead : ahead_) (void)ahead.early.file.Close();
  ahead_.clear();
  (void)listing_.Close();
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
  block_records_ = *read / record_size_;
  return block_records_ > 0;
}

}  // namespace modules
