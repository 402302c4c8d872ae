/*
 * Wraps a host descriptor in positioned reads and writes that report DOS errors, and builds on it
 * a file of fixed-size records with a moving position. A record call turns the position into a
 * byte offset, goes to the file or, for single-record writes and appends, to an open journal, and
 * then moves the position by the records done. Record reads pass through an optional read-ahead
 * buffer and are then overlaid with what the journal still holds, so a program sees its own
 * pending writes.
 */
#include "dos/file.h"

#include "dos/journal.h"
#include "host/write_all.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {
namespace {

// A failed write: disk full and file too large are both DOS's "wrote fewer bytes than asked".
DosError WriteError(int err) {
  DosError error = FromErrno(err);
  return error == DosError::kDiskWrite || error == DosError::kGeneralFailure ? DosError::kDiskWrite
                                                                             : error;
}

}  // namespace

// std::move alone would leave the source's optionals engaged, and its WriteAt would still believe
// it had a mapping; the exchanges empty them.
File::File(File&& other) noexcept
    : fd_(std::move(other.fd_)),
      faults_(std::exchange(other.faults_, nullptr)),
      mapping_(std::exchange(other.mapping_, std::nullopt)),
      size_when_opened_(std::exchange(other.size_when_opened_, std::nullopt)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // A file given up without Close has no caller left to hear how its closing went.
    static_cast<void>(Close());
    fd_ = std::move(other.fd_);
    faults_ = std::exchange(other.faults_, nullptr);
    mapping_ = std::exchange(other.mapping_, std::nullopt);
    size_when_opened_ = std::exchange(other.size_when_opened_, std::nullopt);
  }
  return *this;
}

File::~File() { static_cast<void>(Close()); }

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  for (;;) {
    ssize_t n = ::pread(fd_.get(), out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return FromErrno(errno);
  }
}

Result<std::size_t> File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> in) {
  // Asked once, ahead of the retry loop, so an interrupted pwrite does not consult the hook twice.
  // Without faults_, reaching equals in.size(), so Cut is called only where faults_ is set.
  const std::size_t reaching = faults_ ? std::min(faults_->Reaching(in.size()), in.size()) : in.size();
  // The first test keeps the subtraction from wrapping. With 65536 mapped bytes and offset 65000,
  // up to 536 bytes are copied; a write of 600 goes whole to pwrite instead.
  if (mapping_ && offset <= mapping_->bytes().size() && in.size() <= mapping_->bytes().size() - offset) {
    std::copy_n(in.data(), reaching, mapping_->bytes().data() + offset);
    if (faults_) Told(offset, in.first(reaching));
    if (reaching < in.size()) faults_->Cut();
    return reaching;
  }
  for (;;) {
    ssize_t n = ::pwrite(fd_.get(), in.data(), reaching, static_cast<off_t>(offset));
    if (n >= 0) {
      if (faults_) Told(offset, in.first(static_cast<std::size_t>(n)));
      if (reaching < in.size()) faults_->Cut();
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) return WriteError(errno);
  }
}

void File::Told(std::uint64_t offset, std::span<const std::uint8_t> written) const {
  if (Result<FileIdentity> identity = Identity()) faults_->Wrote(*identity, offset, written);
}

DosError File::Append(std::span<const std::uint8_t> in) {
  const int err = host::WriteAll(fd_.get(), in);
  return err == 0 ? DosError::kNone : WriteError(err);
}

Result<std::uint64_t> File::Size() const {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return FromErrno(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Result<FileIdentity> File::Identity() const {
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) return FromErrno(errno);
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::size_t> File::ReadCachedAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  iovec vector{out.data(), out.size()};
  // RWF_NOWAIT makes the read fail with EAGAIN rather than wait for the disk. That and every other
  // error give nullopt, so a caller cannot tell them apart.
  const ssize_t n = ::preadv2(fd_.get(), &vector, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  if (n < 0) return std::nullopt;
  return static_cast<std::size_t>(n);
}

void File::WillNeed(std::uint64_t offset, std::uint64_t length) const {
  ::posix_fadvise(fd_.get(), static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

DosError File::Sync() {
  // On Linux fsync covers pages changed through a shared mapping as well, so bytes WriteAt copied
  // there need no separate msync.
  if (::fsync(fd_.get()) != 0) return WriteError(errno);
  if (faults_)
    if (Result<FileIdentity> identity = Identity()) faults_->Synced(*identity);
  return DosError::kNone;
}

DosError File::Resize(std::uint64_t size) {
  while (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0)
    if (errno != EINTR) return WriteError(errno);
  if (faults_)
    if (Result<FileIdentity> identity = Identity()) faults_->Resized(*identity, size);
  return DosError::kNone;
}

Result<File> File::Duplicate() const {
  // The copy gets neither the mapping nor size_when_opened_, so its writes are system calls. It
  // shares the open file description, and with it any flock.
  const int fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return FromErrno(errno);
  File copy(fd);
  copy.faults_ = faults_;
  return copy;
}

DosError File::Lock(bool wait) {
  for (;;) {
    if (::flock(fd_.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return DosError::kNone;
    if (errno == EWOULDBLOCK) return DosError::kAccessDenied;
    if (errno != EINTR) return FromErrno(errno);
  }
}

bool File::MapForWrites(std::size_t size) {
  Unmap();
  mapping_ = host::WritableMapping::Map(fd_.get(), size);
  return mapping_.has_value();
}

void File::Unmap() {
  mapping_.reset();
}

DosError File::Close() {
  Unmap();
  const int err = fd_.Close();
  // On Linux a close cut short by a signal has released the descriptor already, so EINTR counts as
  // success; a retry might close a number opened elsewhere since.
  if (err != 0 && err != EINTR) return WriteError(err);
  return DosError::kNone;
}

DosError RecordFile::Seek(std::int64_t index) {
  if (index < 0) return DosError::kReadPastEnd;
  position_ = index;
  return DosError::kNone;
}

void RecordFile::ReadAhead(std::size_t bytes) {
  // Rounded down to whole records, at least one: 1000 bytes with 128-byte records give 7 records,
  // 896 bytes. Setting ahead_filled_ to 0 makes the next read fill the buffer.
  ahead_.assign(std::max<std::size_t>(bytes / record_size_, 1) * record_size_, 0);
  ahead_filled_ = 0;
}

Result<std::size_t> RecordFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // A request larger than the buffer goes around it. Otherwise the window is refilled from offset
  // unless it holds the whole request, so a read reaching past the window asks the file again and
  // sees what was added.
  if (ahead_.empty() || out.size() > ahead_.size()) return file_.ReadAt(offset, out);
  if (offset < ahead_at_ || offset + out.size() > ahead_at_ + ahead_filled_) {
    Result<std::size_t> n = file_.ReadAt(offset, ahead_);
    if (!n) return n.error();
    ahead_at_ = offset;
    ahead_filled_ = *n;
  }
  const std::size_t count = std::min<std::size_t>(out.size(), ahead_at_ + ahead_filled_ - offset);
  std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(offset - ahead_at_), count, out.begin());
  return count;
}

void RecordFile::Wrote(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (ahead_filled_ == 0) return;
  // Only the overlap is laid in: with a window from 1024 to 1920, a 128-byte write at 1900 changes
  // 1900 to 1920. The window does not grow; a read behind it refills.
  const std::uint64_t start = std::max(offset, ahead_at_);
  const std::uint64_t end = std::min<std::uint64_t>(offset + bytes.size(), ahead_at_ + ahead_filled_);
  if (start >= end) return;
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start - offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(end - offset),
            ahead_.begin() + static_cast<std::ptrdiff_t>(start - ahead_at_));
}

DosError RecordFile::Read(std::span<std::uint8_t> record) {
  record = record.first(std::min(record.size(), record_size_));
  const std::uint64_t offset = Offset(position_);
  Result<std::size_t> n = ReadAt(offset, record);
  if (!n) return n.error();
  // Overlay may raise the count: a record the journal holds reads as whole even where the file
  // itself gave 0 bytes.
  if (journal_) *n = journal_->Overlay(journal_target_, offset, record, *n);
  if (*n != record.size()) return DosError::kReadPastEnd;
  if (journal_) {
    // Kept after the overlay, so known_ is what the next Write of this record replaces, pending
    // bytes included.
    known_.assign(record.begin(), record.end());
    known_index_ = position_;
  }
  ++position_;
  return DosError::kNone;
}

DosError RecordFile::Write(std::span<const std::uint8_t> record) {
  record = record.first(std::min(record.size(), record_size_));
  Result<std::size_t> n = 0;
  if (journal_ && journal_->is_open()) {
    OldBytes old;
    // Reading record 5 leaves position_ at 6; after Seek(5), Write finds known_index_ equal and
    // hands over known_, which spares the journal a read. Once record 5 is rewritten, known_ is
    // outdated and is dropped.
    if (known_index_ == position_ && known_.size() == record.size()) old = {true, known_};
    n = journal_->Write(journal_target_, Offset(position_), record, old);
    known_index_ = -1;
  } else {
    n = file_.WriteAt(Offset(position_), record);
  }
  if (!n) return n.error();
  Wrote(Offset(position_), record.first(*n));
  if (*n != record.size()) return DosError::kDiskWrite;
  ++position_;
  return DosError::kNone;
}

Result<std::int64_t> RecordFile::Append(std::span<const std::uint8_t> record, std::size_t gap_records) {
  record = record.first(std::min(record.size(), record_size_));
  std::uint64_t offset = 0;
  if (journal_ && journal_->is_open()) {
    Result<std::uint64_t> at = journal_->Append(journal_target_, record, gap_records);
    if (!at) return at.error();
    offset = *at;
  } else {
    Result<std::uint64_t> size = file_.Size();
    if (!size) return size.error();
    // With 1000 bytes, 128-byte records and a gap of 2, this is (7 + 2) * 128 = 1152: the partial
    // tail is not counted, position_ becomes 10 and 9 is returned.
    offset = (*size / record_size_ + gap_records) * record_size_;
    Result<std::size_t> n = file_.WriteAt(offset, record);
    if (!n) return n.error();
    if (*n != record.size()) return DosError::kDiskWrite;
  }
  known_index_ = -1;
  Wrote(offset, record);
  position_ = static_cast<std::int64_t>(offset / record_size_) + 1;
  return position_ - 1;
}

DosError RecordFile::UseJournal(Journal& journal, std::string name) {
  Result<int> target = journal.Adopt(file_, std::move(name), record_size_);
  if (!target) return target.error();
  journal_ = &journal;
  journal_target_ = *target;
  return DosError::kNone;
}

Result<std::size_t> RecordFile::ReadBlock(std::span<std::uint8_t> out) {
  std::size_t wanted = out.size() / record_size_;
  const std::uint64_t offset = Offset(position_);
  Result<std::size_t> n = ReadAt(offset, out.first(wanted * record_size_));
  if (!n) return n.error();
  if (journal_) *n = journal_->Overlay(journal_target_, offset, out.first(wanted * record_size_), *n);
  // Given 300 bytes and 128-byte records, 2 records count and the position moves by 2; the other
  // 44 bytes are in out but not reported.
  std::size_t records = *n / record_size_;
  position_ += static_cast<std::int64_t>(records);
  return records;
}

Result<std::size_t> RecordFile::WriteBlock(std::span<const std::uint8_t> in) {
  std::size_t wanted = in.size() / record_size_;
  Result<std::size_t> n = file_.WriteAt(Offset(position_), in.first(wanted * record_size_));
  if (!n) return n.error();
  Wrote(Offset(position_), in.first(*n));
  std::size_t records = *n / record_size_;
  position_ += static_cast<std::int64_t>(records);
  return records;
}

Result<std::int64_t> RecordFile::RecordCount() const {
  Result<std::uint64_t> size = file_.Size();
  if (!size) return size.error();
  // Held writes may reach behind the file's end: 256 bytes on the host and a pending end of 512
  // make 4 records of 128.
  if (journal_) *size = std::max(*size, journal_->PendingEnd(journal_target_));
  return static_cast<std::int64_t>(*size / record_size_);
}

Result<bool> RecordFile::Eof() const {
  Result<std::int64_t> count = RecordCount();
  if (!count) return count.error();
  return position_ >= *count;
}

DosError RecordFile::Sync() {
  if (journal_) {
    // Flushed first, since fsync cannot cover bytes that the file has not been given yet.
    if (DosError written = journal_->Flush(); written != DosError::kNone) return written;
  }
  return file_.Sync();
}

DosError RecordFile::Close() { return file_.Close(); }

std::uint64_t RecordFile::Offset(std::int64_t index) const {
  return static_cast<std::uint64_t>(index) * record_size_;
}

}  // namespace dos
