#pragma once
// The run log: one line for every listing entry (time, listing, record index, name, outcome)
// and a summary line at the end of the run, appended to a file that outlives the run. Lines
// are gathered and written at least once a second, before an archiver runs and at every end,
// so a long listing costs a write now and then, not one per entry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/short_text.h"
#include "dos/dos.h"
#include "host/clock.h"

namespace tunelore {

enum class Outcome {
  kWritten,         // detail: which field
  kUnchanged,       // detail: why
  kNotModModule,    // detail: the file's path
  kNotModule,       // with --all-formats; detail: the file's path
  kNoModule,        // an archive that held no module
  kArchiverFailed,  // detail: what the archiver said or did
  kCannotProcess,   // detail: why
  kNotFound,        // detail: the file's path
  kStopped,         // detail: the input/output error that ended the run in this entry
};
inline constexpr std::size_t kOutcomeCount = 9;

struct EntryResult {
  Outcome outcome;
  std::string detail;
};

class RunLog {
 public:
  // Starts the run's timer and names the log's file (a DOS path; none: the log is off). Lines
  // are stamped with the clock's time in the local time zone. A log never started writes
  // nowhere and takes no time.
  void Start(const host::Clock& clock, std::optional<std::string> path);
  // The run has begun (its configuration is read): from now on lines go to the file, appended
  // to what it holds, and the run ends with a summary. A file that cannot be opened is an
  // input/output failure.
  void Open(dos::Dos& dos);
  bool begun() const { return begun_; }
  // Which file the open log is; none when it is off.
  std::optional<dos::FileIdentity> Identity() const;
  // Closes the log without a line more: it turned out to be a file the run must not write.
  void Drop();

  // The listing whose entries follow, as a DOS path.
  void SetListing(std::string_view listing_path);
  // The entry at record_index, by its name as stored (the log shows it cleaned of blanks).
  void BeginEntry(std::int32_t record_index, const common::Text& stored_name);
  void EndEntry(const EntryResult& result);
  // The summary counts the areas too (a run over every area).
  void CountAreas() { count_areas_ = true; }
  // A listing of every area that was passed over, and why.
  void SkipListing(std::string_view listing_path, std::string_view reason);

  // The counts per outcome, the time taken and the exit code, as one line without the time
  // stamp.
  std::string Summary(int exit_code) const;
  // The run (or, over every area, the area) stops for the reason given: the entry its stop
  // left open ends as stopped, else a line of its own says it.
  void Stopped(std::string_view reason);
  // Appends the summary line, writes everything and closes the file. Returns what the last
  // write gave; the log's path is then in path().
  dos::DosError Finish(std::string_view summary);
  const std::string& path() const { return *path_; }
  // Writes the gathered lines now; a failed write is an input/output failure of the run.
  void Flush();

 private:
  // The clock is read once a line: the stamp and the flush go by the same reading.
  void StartLine(std::int64_t now_ns);
  void MaybeFlush(std::int64_t now_ns);
  dos::DosError WriteOut(std::int64_t now_ns);
  void ArmSignalNote();
  std::int64_t Now() const;

  const host::Clock* clock_ = nullptr;
  std::int64_t started_ns_ = 0;
  std::int64_t flushed_ns_ = 0;
  bool begun_ = false;
  dos::File file_;
  std::optional<std::string> path_;
  std::string buffer_;
  // The stamp is made once a second: most lines of a long run share it.
  std::int64_t stamp_second_ = -1;
  std::string stamp_;
  std::string listing_;
  bool entry_open_ = false;
  std::string entry_head_;  // index and name of the open entry
  std::int64_t entries_ = 0;
  std::array<std::int64_t, kOutcomeCount> counts_{};
  int listings_walked_ = 0;
  int listings_skipped_ = 0;
  bool count_areas_ = false;
};

}  // namespace tunelore
