#pragma once
// Open files: a host file descriptor opened read/write, and a typed file of fixed-size records
// on top of it, as a DOS program sees `file of Record`. Every record travels in one pread or
// pwrite; a kill can still cut a pwrite short where it crosses a page, so a record file that
// must never hold a torn record writes through a Journal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "host/mapped_file.h"
#include "host/unique_fd.h"

namespace dos {

class Journal;

// Which file an open descriptor is, whatever path led to it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A test's hand on the writes of the files a Dos opens: it may cut a write short, as a kill
// during the kernel's copy does, and then end its process; and it hears of every write, size
// change and sync that reaches a file, to play a power cut at any of them.
class WriteFaults {
 public:
  virtual ~WriteFaults() = default;
  // How many of a write's size bytes reach the file; fewer cuts the write there.
  virtual std::size_t Reaching(std::size_t size) = 0;
  // Called once a cut write has put its bytes down.
  virtual void Cut() = 0;
  virtual void Wrote(FileIdentity, std::uint64_t /*offset*/, std::span<const std::uint8_t>) {}
  virtual void Resized(FileIdentity, std::uint64_t /*size*/) {}
  virtual void Synced(FileIdentity) {}
};

class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return fd_.valid(); }
  // The host's descriptor, for a note that a signal handler appends (host/end_note.h).
  int descriptor() const { return fd_.get(); }

  // Reads up to out.size() bytes at offset; the count may be short at the end of the file.
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);
  // Writes at offset; a gap behind the old end reads as zero bytes. A short write, ENOSPC or
  // EFBIG is error 101.
  Result<std::size_t> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> in);
  // Writes all of in at the end of a file opened by Dos::Append. A short write, ENOSPC or
  // EFBIG is error 101.
  DosError Append(std::span<const std::uint8_t> in);
  Result<std::uint64_t> Size() const;
  // The size the file had when the DOS layer opened it and asked its status (for the
  // read-only rule), where it did; it is not asked again for it.
  std::optional<std::uint64_t> size_when_opened() const { return size_when_opened_; }
  void set_size_when_opened(std::uint64_t size) { size_when_opened_ = size; }
  Result<FileIdentity> Identity() const;
  // Puts the file's data on the disk (fsync): what was written survives a power cut.
  DosError Sync();
  // Cuts or grows the file to size bytes.
  DosError Resize(std::uint64_t size);
  // A second descriptor of the same open file, with the same faults.
  Result<File> Duplicate() const;
  // Asks the host to start reading length bytes at offset into its cache, for a read soon
  // (posix_fadvise WILLNEED); a hint only, so nothing can fail.
  void WillNeed(std::uint64_t offset, std::uint64_t length) const;
  // Reads at offset only what the host's cache holds already, without waiting for the disk:
  // the count read (perhaps short), or nothing when the read would have to wait or failed.
  std::optional<std::size_t> ReadCachedAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // An exclusive lock for as long as this descriptor is open (flock: closing other
  // descriptors of the file keeps it). Without wait, kAccessDenied while another holds it.
  DosError Lock(bool wait);
  DosError Close();

  void InjectFaults(WriteFaults* faults) { faults_ = faults; }
  // Grows the file to size bytes, its blocks allocated, and maps them shared: a later write
  // that lies within them is a copy into the page cache, with no system call, and survives
  // a kill as a write does. False when the host cannot map the file; writes then stay
  // system calls.
  bool MapForWrites(std::size_t size);
  // The mapped bytes (none without a mapping).
  std::span<const std::uint8_t> mapped_bytes() const {
    return mapping_ ? std::span<const std::uint8_t>(mapping_->bytes()) : std::span<const std::uint8_t>();
  }

 private:
  void Unmap();
  // Tells faults_ of a write that reached the file.
  void Told(std::uint64_t offset, std::span<const std::uint8_t> written) const;

  host::UniqueFd fd_;
  WriteFaults* faults_ = nullptr;
  std::optional<host::WritableMapping> mapping_;
  std::optional<std::uint64_t> size_when_opened_;
};

// A file of fixed-size records with a current position counted in records.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(File file, std::size_t record_size)
      : file_(std::move(file)), record_size_(record_size ? record_size : 1) {}

  bool is_open() const { return file_.is_open(); }
  std::size_t record_size() const { return record_size_; }
  std::int64_t position() const { return position_; }

  // Positions at a zero-based record index; a negative index is refused with error 100
  // (there is no such record to read or write).
  DosError Seek(std::int64_t index);
  // Reads the whole record at the position and moves past it; a missing or partial record is
  // error 100. The span holds one record (record_size() bytes; a longer one is cut).
  DosError Read(std::span<std::uint8_t> record);
  // Writes the whole record at the position and moves past it; a short write is error 101.
  // With a journal, the write is recorded there first (see Journal).
  DosError Write(std::span<const std::uint8_t> record);
  // Writes the record where the file ends now, gap_records behind its last whole record (with
  // a journal, through Journal::Append), and moves past it; gives its index.
  Result<std::int64_t> Append(std::span<const std::uint8_t> record, std::size_t gap_records = 0);
  // Every later Write goes through journal, which names the file by name and keeps a
  // descriptor of its own; reads see what the journal holds for the file and has not
  // written yet.
  DosError UseJournal(Journal& journal, std::string name);
  // Reads then take bytes at a time from the file (whole records) and give the records from
  // what was read, for a file read record after record: one system call for many records.
  // The file's own writes through this object are laid into what was read; nothing else may
  // write the file meanwhile.
  void ReadAhead(std::size_t bytes);
  // DOS's block read and write: up to out.size() / record_size() records at the position in
  // one system call, giving the count of whole records done and moving past them. A short
  // count is not an error here; the caller decides (end of file, disk full).
  Result<std::size_t> ReadBlock(std::span<std::uint8_t> out);
  Result<std::size_t> WriteBlock(std::span<const std::uint8_t> in);
  // Size in whole records; a partial record at the end does not count.
  Result<std::int64_t> RecordCount() const;
  // True when the position is at or behind the last whole record.
  Result<bool> Eof() const;
  // With a journal, what it holds for the file is written first.
  DosError Sync();
  DosError Close();

 private:
  std::uint64_t Offset(std::int64_t index) const;
  // Up to out.size() bytes at offset, from the bytes read ahead where they hold them.
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);
  // Lays bytes written at offset over those read ahead, where they meet.
  void Wrote(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  File file_;
  std::size_t record_size_ = 1;
  std::int64_t position_ = 0;
  Journal* journal_ = nullptr;
  int journal_target_ = -1;
  // With a journal, what spares reading a record's old bytes: the record just read and its
  // index (callers rewrite the record they just read).
  std::vector<std::uint8_t> known_;
  std::int64_t known_index_ = -1;
  // The bytes read ahead: ahead_filled_ of them from ahead_at_ (ReadAhead).
  std::vector<std::uint8_t> ahead_;
  std::uint64_t ahead_at_ = 0;
  std::size_t ahead_filled_ = 0;
};

}  // namespace dos
