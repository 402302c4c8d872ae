#pragma once
// The modules of the next entries of a listing, opened and asked of the disk before their
// turn. On a cold disk a run would otherwise wait for each module's header in turn; asked for
// ahead, the reads overlap. Only the opens move earlier: every write keeps its place.

#include <cstddef>
#include <cstdint>
#include <deque>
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
    // the early open.
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  // The file opened ahead for the current entry's module (the entry Before was last called
  // for), when open_path is its path; nothing else. Files opened for entries before it are
  // closed.
  std::optional<Early> Take(const common::Text& open_path);
  void Stop();

 private:
  struct Ahead {
    std::int64_t index;
    common::Text path;
    Early early;
  };
  // Reads the next block of records; false at the end or on a failure, which the walk's own
  // read then meets and reports.
  bool ReadBlock();

  dos::File listing_;
  std::size_t record_size_ = 0;
  int window_ = 0;
  std::int64_t next_ = 0;     // the first entry not looked at yet
  std::int64_t current_ = 0;  // the entry being described
  std::deque<Ahead> ahead_;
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
  // Refilled half a window at a time, so that the files opened stay ahead of the disk.
  if (next_ > index + window_ / 2) return;
  while (next_ <= index + window_) {
    if (next_ >= block_first_ + static_cast<std::int64_t>(block_records_) && !ReadBlock()) return;
    const std::size_t at = static_cast<std::size_t>(next_ - block_first_) * record_size_;
    const std::int64_t entry = next_++;
    std::optional<common::Text> path =
        open_path_of(std::span<const std::uint8_t>(block_).subspan(at, record_size_));
    if (!path) continue;
    dos::Result<dos::File> file = dos.Open(path->view());
    // A module that cannot be opened now is opened again in its turn, which reports it.
    if (!file) continue;
    Ahead& ahead = ahead_.emplace_back(Ahead{entry, std::move(*path), {std::move(*file), std::nullopt}});
    // Bytes in the cache are taken now, without waiting; only those on the disk are asked for.
    const std::optional<std::size_t> cached = ahead.early.file.ReadCachedAt(0, scratch_);
    // Fewer bytes than asked are the whole file where that is its size (as the open found
    // it, else asked now).
    const auto whole = [&] {
      if (const std::optional<std::uint64_t> opened = ahead.early.file.size_when_opened()) return *opened == *cached;
      const dos::Result<std::uint64_t> size = ahead.early.file.Size();
      return size && *size == *cached;
    };
    if (cached && (*cached == kAskedBytes || whole())) {
      ahead.early.bytes.emplace(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(*cached));
    } else {
      ahead.early.file.WillNeed(0, kAskedBytes);
    }
  }
}

}  // namespace modules
