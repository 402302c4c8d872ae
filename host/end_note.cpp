/*
 * Keeps the text of a log line ready in static memory, so that a signal handler can complete it
 * without allocating or asking for the time zone. ArmEndNote fills the note that is not current,
 * then makes it current through armed. WriteEndNote reads that index once, adds the stored offset
 * to the clock, formats the date by hand and makes a single write.
 */
#include "host/end_note.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>

namespace host {
namespace {

struct Note {
  int fd = -1;
  long utc_offset = 0;  // seconds east of UTC
  char text[400];
  std::size_t length = 0;
};

// Two notes: the one a handler may be reading is never written; the index flips when the
// other is ready.
Note notes[2];
volatile std::sig_atomic_t armed = -1;

// Fills from the right with leading zeros: 7 at width 2 gives "07".
char* Digits(char* out, long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// The civil date of a day count from 1970-01-01 (Howard Hinnant's days-to-civil).
void CivilDate(long days, long& year, long& month, long& day) {
  // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, year 369 of it, day 306, shifted month 10, which comes out as 1970-01-01.
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long day_of_era = days - era * 146097;
  const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT (Ctrl+C)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP (hangup)";
    case SIGQUIT: return "SIGQUIT (Ctrl+\\)";
    default: return "of another kind";
  }
}

}  // namespace

void ArmEndNote(int fd, std::string_view text) {
  const int next = armed == 0 ? 1 : 0;
  Note& note = notes[next];
  note.fd = fd;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The offset is taken here because localtime_r is not async-signal-safe.
  note.utc_offset = local.tm_gmtoff;
  note.length = std::min(text.size(), sizeof note.text);
  std::memcpy(note.text, text.data(), note.length);
  // The index changes last: until then a signal uses the previous note, or none.
  armed = next;
}

void DisarmEndNote() { armed = -1; }

void WriteEndNote(int signal_number) {
  const int which = armed;
  if (which < 0) return;
  const Note& note = notes[which];
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long local = static_cast<long>(now.tv_sec) + note.utc_offset;
  // Rounds down before 1970 too: -1 gives day -1 and second 86399.
  const long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const long seconds = local - days * 86400;
  long year = 0, month = 0, day = 0;
  CivilDate(days, year, month, day);

  // The time takes 20 bytes, the text at most 400, the longest name 16 and the newline 1: 437 in
  // all.
  char line[512];
  char* out = Digits(line, year, 4);
  *out++ = '-';
  out = Digits(out, month, 2);
  *out++ = '-';
  out = Digits(out, day, 2);
  *out++ = ' ';
  out = Digits(out, seconds / 3600, 2);
  *out++ = ':';
  out = Digits(out, seconds / 60 % 60, 2);
  *out++ = ':';
  out = Digits(out, seconds % 60, 2);
  *out++ = ' ';
  std::memcpy(out, note.text, note.length);
  out += note.length;
  const char* name = SignalName(signal_number);
  const std::size_t name_length = std::strlen(name);
  std::memcpy(out, name, name_length);
  out += name_length;
  *out++ = '\n';
  [[maybe_unused]] const ssize_t written = ::write(note.fd, line, static_cast<std::size_t>(out - line));
}

}  // namespace host
