/*
 * Runs setup without its form: it sorts out the words, does one job and returns an exit code. The
 * words of --set are all parsed into assignments before the DOS layer is started, so a wrong word
 * ends the run with no file touched. Show and Set then work on the configuration record, whose
 * texts are in code page 437; paths are converted from UTF-8 on the way in and back to it for
 * display. Input/output failures from either surface as dos::IoFailure and are reported in one
 * place.
 */
#include "setup/command_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/ascii_case.h"
#include "common/byte_escape.h"
#include "common/reference.h"
#include "common/version.h"
#include "crt/cp437.h"
#include "dos/dos_path.h"
#include "settings/config_file.h"
#include "setup/path_check.h"
#include "setup/stored_path.h"

namespace setup {

namespace {

using common::ConfigText;

constexpr char kProgram[] = "tunelore-setup";

std::string Help() {
  const common::ProgramReference& reference = common::SetupReference();
  return R"(Usage: tunelore-setup                 edit TUNELORE.CFG in the current directory
       tunelore-setup --show          print the four paths of TUNELORE.CFG
       tunelore-setup --set NAME=PATH ...
                                      store paths without the form
       tunelore-setup --help | --version

Without options, setup shows its full-screen form on a terminal of at least
80x25. After a save, by the form or by --set, setup says which of PKUNZIP.EXE,
ARJ.EXE, LHARC.EXE and FBASES.DAT tunelore will not find; the file is saved
either way.

Options:
)" + common::HelpList(reference.options) +
         R"(
)" + common::HelpSettingsAndExitCodes(reference);
}

struct Name {
  const char* word;
  ConfigText text;
};
// One table serves both directions: ParseAssignment looks words up in it, and Show prints in its
// order. Set also walks it to reach the record's four texts.
constexpr std::array<Name, 4> kNames = {{{"PKUNZIP", ConfigText::kPkunzipPath},
                                         {"ARJ", ConfigText::kArjPath},
                                         {"LHARC", ConfigText::kLharcPath},
                                         {"DATA", ConfigText::kDataPath}}};

// The path is already in its stored form, so Set can copy it into the record as it is.
struct Assignment {
  ConfigText which;
  common::Text path;
};

// A word of the command line as a message may quote it: control characters (C0, DEL and the
// C1 range a terminal may take as controls too) and bytes that are no UTF-8 as \xHH, so that
// a refused escape sequence never reaches the terminal.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (std::size_t i = 0; i < word.size();) {
    const auto byte = static_cast<unsigned char>(word[i]);
    // The lead byte tells how long the character should be: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives
    // 3, 0xF0 gives 4. A stray continuation byte such as 0x80 gives 0 and so counts as broken.
    std::size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    // The length is held against the end of the word first, so the loop below never reads past it.
    bool whole = length > 0 && i + length <= word.size();
    for (std::size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(word[i + k]) & 0xC0) == 0x80;
    // In UTF-8 the C1 controls are the pairs C2 80 to C2 9F, while C2 A0 and up are printable. The
    // second byte may be read only once whole is known to be true.
    const bool control = byte < 0x20 || byte == 0x7F ||
                         (length == 2 && whole && byte == 0xC2 && static_cast<unsigned char>(word[i + 1]) < 0xA0);
    if (!whole || control) {
      // A whole control character is escaped with all its bytes, but a broken sequence gives up
      // just one, so what follows is looked at afresh: C3 41 becomes \xC3 and then a plain A.
      for (std::size_t k = 0; k < (whole ? length : 1); ++k)
        common::AppendByteEscape(quoted, static_cast<unsigned char>(word[i + k]));
      i += whole ? length : 1;
      continue;
    }
    quoted.append(word, i, length);
    i += length;
  }
  return quoted + "'";
}

// NAME=PATH as the form would keep it, or why it cannot be kept.
std::optional<Assignment> ParseAssignment(const std::string& word, std::string& problem) {
  const std::size_t equals = word.find('=');
  // Capitals let "arj=..." match too. Without an = the whole word lands in name, and the test
  // below refuses it even if it is a known name.
  const std::string name = common::AsciiUpper(word.substr(0, equals));
  const auto known = std::find_if(kNames.begin(), kNames.end(), [&](const Name& n) { return name == n.word; });
  if (equals == std::string::npos || known == kNames.end()) {
    problem = Quoted(word) + ": NAME=PATH with NAME one of PKUNZIP, ARJ, LHARC, DATA";
    return std::nullopt;
  }
  // The form takes the characters of the code page from blank up; a terminal sends UTF-8.
  std::optional<std::string> bytes = crt::Utf8ToCp437(word.substr(equals + 1));
  // A failed conversion is tested first, as there are then no bytes to look through.
  if (!bytes || std::any_of(bytes->begin(), bytes->end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    problem = Quoted(word) + ": the path holds a character that TUNELORE.CFG cannot keep";
    return std::nullopt;
  }
  // tunelore joins file names to the path: its backslash must fit too.
  const bool ends_in_backslash = !bytes->empty() && bytes->back() == '\\';
  // With kMax at the 255 the message names, a path of 255 characters passes only if the last is a
  // backslash; otherwise it would need 256. An empty path is not charged for one.
  if (bytes->size() + (bytes->empty() || ends_in_backslash ? 0 : 1) > common::Text::kMax) {
    problem = Quoted(word) + ": the path with its trailing backslash is longer than 255 characters";
    return std::nullopt;
  }
  // Unquoted, bash takes every backslash of \HOME\SYSOP\DATA and leaves HOMESYSOPDATA: a path
  // with no separator at all is far likelier that than a folder inside temp.
  if (!bytes->empty() && bytes->find_first_of("\\/") == std::string::npos) {
    problem = Quoted(word) + ": the path holds no \\ or /.\n"
              "The shell takes unquoted backslashes: quote the word ('" + name + "=\\BBS\\DATA'),\n"
              "or write / for \\ (" + name + "=/bbs/data).";
    return std::nullopt;
  }
  return Assignment{known->text, StoredPath(*bytes)};
}

std::string Shown(const common::Text& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) crt::AppendCp437AsUtf8(shown, text[i]);
  return shown;
}

// Returns the exit code as well, so that callers can report and leave in one statement.
int Usage(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << "\n" << "Try '" << kProgram << " --help'.\n";
  return 1;
}

int Show(dos::Dos& dos, std::ostream& out, std::ostream& err) {
  auto config = settings::OpenExistingConfigFile(dos);
  // A missing file gets advice of its own; other failures to open go to CheckIo.
  if (config.error() == dos::DosError::kFileNotFound) {
    err << kProgram << ": no " << common::kConfigFileName << " in " << dos.CurrentDir()
        << "; run " << kProgram << " there to make one\n";
    return 1;
  }
  if (!config) dos::CheckIo(config.error(), "opening", common::kConfigFileName);
  // The record is in memory by now, so the file can be closed before anything is printed.
  settings::CloseConfigFile(*config);
  // A short file prints no paths at all on out, so a script never takes a partly filled record for
  // a full one.
  if (config->cut_short) {
    err << kProgram << ": " << settings::CutShort(*config->cut_short) << "\n"
        << "--set or the form writes it whole, keeping the paths it still holds.\n";
    return 1;
  }
  for (const Name& name : kNames) out << name.word << "=" << Shown(config->record.Get(name.text)) << "\n";
  return 0;
}

int Set(dos::Dos& dos, const std::vector<Assignment>& assignments, std::ostream& err) {
  settings::ConfigFile config = settings::OpenConfigFile(dos);
  // The form saves all four texts: those not named too are in capitals with a backslash.
  for (const Name& name : kNames) config.record.Set(name.text, StoredPath(config.record.Get(name.text).view()));
  // Applied after the loop above, which would otherwise work on the old texts. If a name is given
  // twice, the last assignment stands.
  for (const Assignment& assignment : assignments) config.record.Set(assignment.which, assignment.path);
  settings::WriteConfigRecord(config);
  settings::CloseConfigFile(config);
  if (config.cut_short)
    err << kProgram << ": " << common::kConfigFileName << " held " << *config.cut_short
        << " of its 1,024 bytes; written whole, with the paths it still held\n";
  // Checked against the record just written. These lines are only advice: the exit code stays 0.
  for (const MissingFile& file : MissingFiles(dos, config.record))
    err << kProgram << ": saved, but tunelore will not find " << Shown(common::Text(file.path))
        << (file.why.empty() ? "" : " (" + file.why + ")") << "\n";
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                   const std::function<settings::StartedHere()>& start) {
  const std::string& option = words.front();
  const bool alone = words.size() == 1;
  if (option == "--help" && alone) {
    out << Help();
    return 0;
  }
  if (option == "--version" && alone) {
    out << kProgram << " " << common::kVersion << "\n";
    return 0;
  }
  std::vector<Assignment> assignments;
  if (option == "--set") {
    if (alone) return Usage(err, "--set needs at least one NAME=PATH");
    for (auto word = words.begin() + 1; word != words.end(); ++word) {
      std::string problem;
      auto assignment = ParseAssignment(*word, problem);
      // The first wrong word ends the run, even when the words before it were good.
      if (!assignment) return Usage(err, problem);
      assignments.push_back(*assignment);
    }
  } else if (option != "--show" || !alone) {
    // Also reached by --help, --version and --show with extra words, since each of them must stand
    // alone.
    return Usage(err, alone ? "unknown option " + Quoted(option) : Quoted(option) + " takes no more words");
  }

  // Called this late so that help, version and usage errors work even where the DOS layer cannot
  // start.
  settings::StartedHere started = start();
  if (!started) {
    err << kProgram << ": " << started.problem() << "\n";
    return 1;
  }
  try {
    // Only --show and --set get this far, so whatever is not the one is the other.
    return option == "--show" ? Show(**started, out, err) : Set(**started, assignments, err);
  } catch (const dos::IoFailure& failure) {
    err << dos::IoErrorReport(failure.error, failure.operation, failure.file) << "\n";
    return dos::Number(failure.error);
  }
}

}  // namespace setup
