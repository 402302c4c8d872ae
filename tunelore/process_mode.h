#pragma once
// ProcessMode: word 2 of the command line, and what it does to each module's description,
// chosen once for the run.

#include <cstdint>
#include <string_view>

#include "common/short_text.h"
#include "modules/mod_header.h"
#include "tunelore/run_log.h"

namespace tunelore {

struct Program;
struct Entry;

// Word 2 of the command line as ProcessMode: an optional sign, then decimal digits or "$" and
// hexadecimal digits, fitting in 32 bits; the value's lowest 8 bits. Anything else gives 0.
std::uint8_t ParseProcessMode(std::string_view word);

// The update of modes 1 to 4; every other mode writes nothing.
class ProcessMode {
 public:
  explicit ProcessMode(std::uint8_t number = 0);

  // Updates the entry's record and its extended text by the mode with the module's summary
  // line and summary.
  EntryResult Update(Program& program, const Entry& entry, const common::Text& summary_line,
                     const modules::ModSummary& summary) const;

  using Rule = EntryResult (*)(Program& program, const Entry& entry, const common::Text& summary_line,
                               const modules::ModSummary& summary);

 private:
  std::uint8_t number_;
  Rule rule_;  // none for a mode that writes nothing
};

}  // namespace tunelore
