/*
 * Builds a table from MD5 keys to song lengths in milliseconds out of the database's text. Read
 * maps the file and hands its bytes to Parse, which goes line by line and has IsMd5 and Length
 * judge the two sides of the equals sign; Find then looks a key up. Lines without a valid key,
 * such as section heads and comments, are skipped without a report.
 */
#include "modules/song_lengths.h"

#include <cstring>
#include <optional>

#include "common/ascii_case.h"
#include "host/mapped_file.h"

namespace modules {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "m:ss" or "m:ss.mmm", a mark in brackets behind it allowed; nothing for anything else.
std::optional<std::uint32_t> Length(std::string_view word) {
  if (const std::size_t bracket = word.find('('); bracket != std::string_view::npos) word = word.substr(0, bracket);
  const std::size_t colon = word.find(':');
  // One to four digits of minutes keep the sum below within 32 bits: 9999:59.999 is 599,999,999
  // ms.
  if (colon == std::string_view::npos || colon == 0 || colon > 4) return std::nullopt;
  std::uint32_t minutes = 0;
  for (char c : word.substr(0, colon)) {
    if (!IsDigit(c)) return std::nullopt;
    minutes = minutes * 10 + static_cast<std::uint32_t>(c - '0');
  }
  std::string_view rest = word.substr(colon + 1);
  if (rest.size() < 2 || !IsDigit(rest[0]) || !IsDigit(rest[1])) return std::nullopt;
  const std::uint32_t seconds = static_cast<std::uint32_t>((rest[0] - '0') * 10 + (rest[1] - '0'));
  if (seconds > 59) return std::nullopt;
  rest.remove_prefix(2);
  std::uint32_t milliseconds = 0;
  if (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2 || rest.size() > 4) return std::nullopt;
    // The first digit counts hundreds, so ".5" is 500 ms and ".05" is 50.
    std::uint32_t scale = 100;
    for (char c : rest.substr(1)) {
      if (!IsDigit(c)) return std::nullopt;
      milliseconds += static_cast<std::uint32_t>(c - '0') * scale;
      scale /= 10;
    }
  }
  return (minutes * 60 + seconds) * 1000 + milliseconds;
}

bool IsMd5(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key)
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F')) return false;
  return true;
}

}  // namespace

SongLengths SongLengths::Parse(std::string_view text) {
  SongLengths database;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; end is then text.size(), and the cap stops remove_prefix
    // from going past the end.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !IsMd5(line.substr(0, equals))) continue;
    std::vector<std::uint32_t> lengths;
    std::string_view rest = line.substr(equals + 1);
    bool readable = true;
    while (!rest.empty()) {
      const std::size_t blank = std::min(rest.find(' '), rest.size());
      if (blank > 0) {
        const std::optional<std::uint32_t> length = Length(rest.substr(0, blank));
        // One bad length drops the whole line: leaving out just that one would shift the lengths
        // behind it to the wrong songs.
        if (!length) {
          readable = false;
          break;
        }
        lengths.push_back(*length);
      }
      rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    // Keys are stored in lower case, as Find expects them; a later line with the same key replaces
    // the earlier one.
    if (readable && !lengths.empty())
      database.tunes_[common::AsciiLower(std::string(line.substr(0, equals)))] = std::move(lengths);
  }
  return database;
}

common::OrProblem<SongLengths> SongLengths::Read(const std::string& host_path) {
  int err = 0;
  const std::optional<host::MappedFile> mapped = host::MappedFile::Open(host_path, err);
  if (!mapped) return common::OrProblem<SongLengths>::Failed(host_path + " cannot be read: " + std::strerror(err));
  const std::span<const std::uint8_t> bytes = mapped->bytes();
  // The view points into the mapping, which ends with this function; Parse puts its own strings
  // and numbers into the table, so nothing refers to the mapping afterwards.
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const std::vector<std::uint32_t>& SongLengths::Find(const std::string& md5_hex) const {
  // Static, because a reference to it goes out to the caller.
  static const std::vector<std::uint32_t> kNone;
  const auto found = tunes_.find(md5_hex);
  return found == tunes_.end() ? kNone : found->second;
}

}  // namespace modules
