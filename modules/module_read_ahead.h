#pragma once
// The modules of the next entries of a listing, opened and asked of the disk before their
// turn. On a cold disk a run would otherwise wait for each module's header in turn; asked for
// ahead, the reads overlap. Only the opens move earlier: every write keeps its place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/short_text.h"
#include "dos/dos.h"
#include "dos/file.h"
#include "modules/fifteen_sample.h"

namespace modules {

class ModuleReadAhead {
 public:
  // The bytes each module is asked for: all that the MOD rules read.
  static constexpr std::size_t kAskedBytes = kFifteenSampleJudgedBytes;

  // Reads listing (a second descriptor of the walk's listing) in records of record_size, up
  // to window entries ahead; a window of 0 turns it off.
  void Start(dos::File listing, std::size_t record_size, int window);
  // Before the entry at index is described: the modules of the entries up to index + window
  // are opened, those that open_path_of names (it gives nothing for an entry that is no plain
  // module).
  template <class OpenPathOf>
  void Before(dos::Dos& dos, std::int32_t index, OpenPathOf open_path_of);
  struct Early {
    dos::File file;
    // Its first kAskedBytes (all of it when it is shorter), when the host's cache held them at
    // the early open. They stay where the read-ahead keeps them, valid until its next Before.
    std::optional<std::span<const std::uint8_t>> bytes;
  };
  // The file opened ahead for the current entry's module (the entry Before was last called
  // for), when open_path is its path; nothing else. Files opened for entries before it are
  // closed.
  std::optional<Early> Take(const common::Text& open_path);
  void Stop();

 private:
  // One place of the ring; its buffer keeps its room from module to module, so that no entry
  // allocates.
  struct Ahead {
    std::int64_t index = 0;
    common::Text path;
    dos::File file;
    std::vector<std::uint8_t> bytes;
    bool has_bytes = false;
  };
  Ahead& Front() { return ring_[first_]; }
  void PopFront();
  // Closes the files opened for entries the walk has passed: a close of a file only read
  // loses nothing.
  void DropPassed();
  // Reads the next block of records; false at the end or on a failure, which the walk's own
  // read then meets and reports.
  bool ReadBlock();

  dos::File listing_;
  std::size_t record_size_ = 0;
  int window_ = 0;
  std::int64_t next_ = 0;     // the first entry not looked at yet
  std::int64_t current_ = 0;  // the entry being described
  // The entries opened ahead, held_ of them from first_ on: window_ + 1 places made once.
  std::vector<Ahead> ring_;
  std::size_t first_ = 0;
  std::size_t held_ = 0;
  std::vector<std::uint8_t> block_;
  // Where a module's bytes are read at its early open, made once: each module keeps only as
  // many as it has, and no buffer of kAskedBytes is filled for it.
  std::vector<std::uint8_t> scratch_;
  std::size_t block_records_ = 0;
  std::int64_t block_first_ = 0;
};

template <class OpenPathOf>
void ModuleReadAhead::Before(dos::Dos& dos, std::int32_t index, OpenPathOf open_path_of) {
  current_ = index;
  if (window_ == 0) return;
  DropPassed();
  // Refilled half a window at a time, so that the files opened stay ahead of the disk.
  if (next_ > index + window_ / 2) return;
  while (next_ <= index + window_ && held_ < ring_.size()) {
    if (next_ >= block_first_ + static_cast<std::int64_t>(block_records_) && !ReadBlock()) return;
    const std::size_t at = static_cast<std::size_t>(next_ - block_first_) * record_size_;
    const std::int64_t entry = next_++;
    std::optional<common::Text> path =
        open_path_of(std::span<const std::uint8_t>(block_).subspan(at, record_size_));
    if (!path) continue;
    dos::Result<dos::File> file = dos.Open(path->view());
    // A module that cannot be opened now is opened again in its turn, which reports it.
    if (!file) continue;
    Ahead& ahead = ring_[(first_ + held_++) % ring_.size()];
    ahead.index = entry;
    ahead.path = *path;
    ahead.file = std::move(*file);
    // Bytes in the cache are taken now, without waiting; only those on the disk are asked for.
    const std::optional<std::size_t> cached = ahead.file.ReadCachedAt(0, scratch_);
    // Fewer bytes than asked are the whole file where that is its size (as the open found
    // it, else asked now).
    const auto whole = [&] {
      if (const std::optional<std::uint64_t> opened = ahead.file.size_when_opened()) return *opened == *cached;
      const dos::Result<std::uint64_t> size = ahead.file.Size();
      return size && *size == *cached;
    };
    ahead.has_bytes = cached && (*cached == kAskedBytes || whole());
    if (ahead.has_bytes) {
      ahead.bytes.assign(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(*cached));
    } else {
      ahead.file.WillNeed(0, kAskedBytes);
    }
  }
}

}  // namespace modules
