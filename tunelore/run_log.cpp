#include "tunelore/run_log.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "crt/cp437.h"
#include "host/end_note.h"
#include "common/byte_escape.h"
#include "common/text_helpers.h"

namespace tunelore {

namespace {

// Gathered lines are written when this much is waiting, whatever the time.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::int64_t kFlushIntervalNs = 1'000'000'000;

constexpr std::array<std::string_view, kOutcomeCount> kOutcomeWords = {
    "written",         "unchanged",      "not a MOD module", "not a module",
    "no module in the archive", "archiver failed", "cannot process", "not found", "stopped"};

std::string_view Word(Outcome outcome) { return kOutcomeWords[static_cast<std::size_t>(outcome)]; }

// Names and paths come from the BBS's files: a blank or a control byte would split a field or
// reach the terminal of whoever reads the log, so they are written as \xNN; bytes of 128 and
// more as the characters the PC showed for them.
void AppendField(std::string& out, std::string_view text) {
  // Names and paths are plain text nearly always: one append for the lot.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; })) {
    out += text;
    return;
  }
  for (const char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch > ' ' && ch < 0x7f) {
      out += c;
    } else if (ch >= 0x80) {
      crt::AppendCp437AsUtf8(out, ch);
    } else {
      common::AppendByteEscape(out, ch);
    }
  }
}

// A name as the walk cleans it (CleanName), straight into the line.
void AppendCleanedName(std::string& out, std::string_view stored) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= stored.size(); ++i) {
    if (i == stored.size() || common::CleanedAway(static_cast<unsigned char>(stored[i]))) {
      AppendField(out, stored.substr(start, i - start));
      start = i + 1;
    }
  }
}

// Details are sentences of the program's own and the paths it names: blanks stay.
void AppendDetail(std::string& out, std::string_view text) {
  // Plain text with its blanks nearly always: one append for the lot.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7f; })) {
    out += text;
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      AppendField(out, text.substr(start, i - start));
      if (i < text.size()) out += ' ';
      start = i + 1;
    }
  }
}

}  // namespace

void RunLog::Start(const host::Clock& clock, std::optional<std::string> path) {
  clock_ = &clock;
  started_ns_ = flushed_ns_ = clock.NowNs();
  path_ = std::move(path);
}

void RunLog::Open(dos::Dos& dos) {
  begun_ = true;
  if (!path_) return;
  // Never through a link, never waiting on a FIFO: an ordinary file or the error report.
  auto file = dos.OpenOwn(*path_, dos::Dos::Own::kAppend);
  if (!file) dos::CheckIo(file.error(), "opening", *path_);
  file_ = std::move(*file);
  ArmSignalNote();
}

// An end signal leaves a stopped: line behind; the lines gathered for the last second are
// lost with the process, as with a kill.
void RunLog::ArmSignalNote() {
  if (file_.is_open()) host::ArmEndNote(file_.descriptor(), listing_ + (listing_.empty() ? "" : " ") + "stopped: ended by signal ");
}

std::optional<dos::FileIdentity> RunLog::Identity() const {
  if (!file_.is_open()) return std::nullopt;
  auto identity = file_.Identity();
  if (!identity) return std::nullopt;
  return *identity;
}

void RunLog::Drop() {
  static_cast<void>(file_.Close());
  buffer_.clear();
  begun_ = false;
}

std::int64_t RunLog::Now() const { return clock_ ? clock_->NowNs() : 0; }

void RunLog::StartLine(std::int64_t now_ns) {
  const std::int64_t second = now_ns / kFlushIntervalNs;
  if (second != stamp_second_) {
    stamp_second_ = second;
    const host::LocalTime local = host::LocalTimeOf(now_ns);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", local.year, local.month, local.day,
                  local.hour, local.minute, local.second);
    stamp_ = stamp;
  }
  buffer_ += stamp_;
}

void RunLog::SetListing(std::string_view listing_path) {
  listing_.clear();
  AppendField(listing_, listing_path);
  ArmSignalNote();
  ++listings_walked_;
}

void RunLog::BeginEntry(std::int32_t record_index, const common::Text& stored_name) {
  entry_open_ = true;
  if (!file_.is_open()) return;  // counted only: nothing to format
  entry_head_ = std::to_string(record_index);
  entry_head_ += ' ';
  AppendCleanedName(entry_head_, stored_name.view());
}

void RunLog::EndEntry(const EntryResult& result) {
  if (!entry_open_) return;
  entry_open_ = false;
  ++entries_;
  ++counts_[static_cast<std::size_t>(result.outcome)];
  if (!file_.is_open()) return;
  const std::int64_t now = Now();
  StartLine(now);
  buffer_ += listing_;
  buffer_ += ' ';
  buffer_ += entry_head_;
  buffer_ += ' ';
  buffer_ += Word(result.outcome);
  if (!result.detail.empty()) {
    buffer_ += ": ";
    AppendDetail(buffer_, result.detail);
  }
  buffer_ += '\n';
  MaybeFlush(now);
}

void RunLog::SkipListing(std::string_view listing_path, std::string_view reason) {
  ++listings_skipped_;
  if (!file_.is_open()) return;
  const std::int64_t now = Now();
  StartLine(now);
  AppendField(buffer_, listing_path);
  buffer_ += " skipped: ";
  AppendDetail(buffer_, reason);
  buffer_ += '\n';
  MaybeFlush(now);
}

std::string RunLog::Summary(int exit_code) const {
  std::string out = "summary: ";
  if (count_areas_) {
    out += std::to_string(listings_walked_ + listings_skipped_) + " areas (" +
           std::to_string(listings_walked_) + " walked, " + std::to_string(listings_skipped_) +
           " skipped), ";
  }
  out += std::to_string(entries_) + " entries (";
  for (std::size_t i = 0; i < kOutcomeCount; ++i) {
    if (i != 0) out += ", ";
    out += std::to_string(counts_[i]);
    out += ' ';
    out += kOutcomeWords[i];
  }
  const std::int64_t tenths = (Now() - started_ns_ + 50'000'000) / 100'000'000;
  out += "), " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s, exit code " +
         std::to_string(exit_code);
  return out;
}

void RunLog::Stopped(std::string_view reason) {
  if (entry_open_) return EndEntry({Outcome::kStopped, std::string(reason)});
  if (!file_.is_open()) return;
  const std::int64_t now = Now();
  StartLine(now);
  if (!listing_.empty()) {
    buffer_ += listing_;
    buffer_ += ' ';
  }
  buffer_ += "stopped: ";
  AppendDetail(buffer_, reason);
  buffer_ += '\n';
  MaybeFlush(now);
}

dos::DosError RunLog::Finish(std::string_view summary) {
  if (!file_.is_open()) return dos::DosError::kNone;
  const std::int64_t now = Now();
  StartLine(now);
  buffer_ += summary;
  buffer_ += '\n';
  dos::DosError error = WriteOut(now);
  host::DisarmEndNote();
  const dos::DosError closed = file_.Close();
  return error != dos::DosError::kNone ? error : closed;
}

void RunLog::MaybeFlush(std::int64_t now_ns) {
  if (buffer_.size() < kBlockSize && now_ns - flushed_ns_ < kFlushIntervalNs) return;
  dos::CheckIo(WriteOut(now_ns), "writing", path_.value_or(""));
}

void RunLog::Flush() {
  dos::CheckIo(WriteOut(Now()), "writing", path_.value_or(""));
}

dos::DosError RunLog::WriteOut(std::int64_t now_ns) {
  flushed_ns_ = now_ns;
  if (buffer_.empty() || !file_.is_open()) return dos::DosError::kNone;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
  const dos::DosError error = file_.Append(std::span(bytes, buffer_.size()));
  buffer_.clear();
  // A log that cannot be written is given up: the run's report says so once.
  if (error != dos::DosError::kNone) {
    host::DisarmEndNote();
    file_ = dos::File();
  }
  return error;
}

}  // namespace tunelore
