// dirview: shows a Renegade listing (.DIR) and the extended descriptions its entries point
// at, one entry after the other, as plain text, in the record layouts that tunelore would
// choose for them, and says which. Files are only read.
//
//   dirview LISTING.DIR [EXTENDED.DAT | LISTING.EXT]
//
// Either path may be a DOS path (C:\BBS\DATA\MODS.DIR, \BBS\DATA\MODS.DIR: drives as
// the drive setting maps them) or a host path. Without a second argument the EXTENDED.DAT in
// the listing's own directory is used, when there is one.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii_case.h"
#include "common/byte_escape.h"
#include "common/reference.h"
#include "common/version.h"
#include "crt/cp437.h"
#include "dos/dos.h"
#include "dos/dos_path.h"
#include "common/problem.h"
#include "listing_check.h"
#include "renegade/dir_record.h"
#include "renegade/extended_record.h"
#include "renegade/file_base_record.h"
#include "renegade/text_file.h"
#include "renegade/layout_detection.h"
#include "settings/config_file.h"
#include "settings/settings.h"
#include "settings/start_here.h"

namespace {

namespace fs = std::filesystem;

// Blanks and the PC's graphics show as they would on its screen; control codes as \xNN, so
// that a name stored with odd bytes can be told from one stored with blanks.
std::string Shown(std::string_view text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch < 32 || ch == 127) {
      common::AppendByteEscape(out, ch);
    } else {
      crt::AppendCp437AsUtf8(out, ch);
    }
  }
  return out;
}

bool IsDosPath(std::string_view path) {
  return path.find('\\') != std::string_view::npos ||
         (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
}

// A file as the DOS layer reaches it, and how to name it to the user.
struct Place {
  dos::Dos& dos;
  std::string path;   // a DOS path
  std::string shown;  // as the user gave it, or a host path for a host path's neighbour
};

// DOS paths go through the drives of the settings; host paths through a layer whose C: is
// the host's root, so that every name is matched the one way, whatever its case.
class Drives {
 public:
  explicit Drives(const settings::Settings& environment) : environment_(environment) {}

  // The DOS layer of the drive setting, at the current directory.
  dos::Dos& Mapped() {
    if (!mapped_) {
      settings::StartedHere started = settings::StartHere(environment_);
      if (!started) throw common::Stop{1, started.problem()};
      mapped_ = std::move(*started);
    }
    return *mapped_;
  }

  Place Of(std::string_view path) {
    if (IsDosPath(path)) return {Mapped(), std::string(path), std::string(path)};
    if (!host_) {
      auto started = dos::Dos::Start(dos::DriveMap::Default(), fs::current_path().string());
      if (!started) throw common::Stop{1, "the current directory: " + std::string(dos::Meaning(started.error()))};
      host_ = std::move(*started);
    }
    return {*host_, path.starts_with('/') ? "C:" + std::string(path) : std::string(path), std::string(path)};
  }

  // The file of that name in the same directory as place.
  Place Beside(const Place& place, std::string_view name) {
    Place beside{place.dos, std::string(dos::DirectoryPart(place.path)) + std::string(name), ""};
    const bool host = &place.dos == host_.get();
    auto host_path = place.dos.HostPath(beside.path);
    beside.shown = host && host_path ? *host_path : beside.path;
    return beside;
  }

 private:
  const settings::Settings& environment_;  // the drives for DOS paths
  std::unique_ptr<dos::Dos> mapped_, host_;
};

// A listing that an area of 237-byte FBASES.DAT records keeps in its download path
// (fbdirdlpath) has no EXTENDED.DAT beside it: the data path that TUNELORE.CFG in the current
// directory names holds it, where that FBASES.DAT has such an area of the listing's name.
std::optional<Place> DataPathExtended(Drives& drives, const Place& listing);

// A directory is refused as DOS refuses it, with "access denied"; say what it is instead.
std::string WhyNotOpened(const Place& place, dos::DosError error) {
  if (error == dos::DosError::kAccessDenied) {
    auto found = place.dos.Find(place.path, dos::attr::kDirectory);
    if (found && found->size() == 1 && ((*found)[0].attributes & dos::attr::kDirectory)) return "it is a directory";
  }
  return std::string(dos::Meaning(error));
}

// The whole file, or nothing when missing is allowed and the file is not there.
std::optional<std::vector<std::uint8_t>> ReadBytes(const Place& place, bool may_be_missing = false) {
  auto opened = place.dos.OpenForReading(place.path);
  if (!opened && may_be_missing && opened.error() == dos::DosError::kFileNotFound) return std::nullopt;
  if (!opened) throw common::Stop{1, place.shown + " cannot be opened: " + WhyNotOpened(place, opened.error())};
  auto size = opened->Size();
  if (!size) throw common::Stop{1, place.shown + " cannot be read: " + std::string(dos::Meaning(size.error()))};
  std::vector<std::uint8_t> bytes(*size);
  auto read = opened->ReadAt(0, bytes);
  if (!read) throw common::Stop{1, place.shown + " cannot be read: " + std::string(dos::Meaning(read.error()))};
  bytes.resize(*read);
  return bytes;
}

std::optional<Place> DataPathExtended(Drives& drives, const Place& listing) {
  dos::Dos& dos = drives.Mapped();
  auto config = settings::OpenExistingConfigFile(dos);
  if (!config) return std::nullopt;
  std::string data = config->record.DataPath().str();
  settings::CloseConfigFile(*config);
  // A data path without a drive or a root counts from tunelore's temp folder.
  if (!data.starts_with('\\') && !(data.size() >= 2 && data[1] == ':')) data = std::string(dos::kTempDirName) + "\\" + data;
  const auto bases = ReadBytes({dos, data + "FBASES.DAT", data + "FBASES.DAT"}, true);
  if (!bases) return std::nullopt;
  const auto layout = renegade::DetectFileBases(*bases, bases->size());
  if (!layout || *layout != renegade::FileBaseLayout::k237) return std::nullopt;
  const std::string name = common::AsciiUpper(dos::LastComponent(listing.path));
  for (std::size_t at = 0; at + renegade::FileBaseRecord::kSize <= bases->size(); at += renegade::FileBaseRecord::kSize) {
    renegade::FileBaseRecord area;
    std::copy_n(bases->begin() + static_cast<std::ptrdiff_t>(at), area.bytes.size(), area.bytes.begin());
    if (area.DirBaseName().str() + ".DIR" != name) continue;
    if (!area.ListingInAreaDir()) return std::nullopt;
    return Place{dos, data + "EXTENDED.DAT", data + "EXTENDED.DAT"};
  }
  return std::nullopt;
}

// The file's whole records in the layout, a partial one at the end left out and said so.
template <class Record, class Layout>
std::vector<Record> SplitRecords(const std::string& path, const std::vector<std::uint8_t>& data, Layout layout) {
  const std::size_t size = Record(layout).size();
  std::vector<Record> records(data.size() / size, Record(layout));
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * size), size, records[i].bytes().begin());
  }
  if (data.size() % size != 0) {
    std::cout << path << ": " << data.size() % size << " bytes behind the last whole record are not shown\n";
  }
  return records;
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

constexpr std::string_view kIndent = "         ";

void PrintExtended(std::int32_t pointer, const std::vector<renegade::ExtendedRecord>& extended,
                   bool have_extended) {
  if (pointer == renegade::kNoExtendedRecord) {
    std::cout << kIndent << "extended: none\n";
    return;
  }
  std::cout << kIndent << "extended: record " << pointer;
  if (!have_extended) {
    std::cout << ", no EXTENDED.DAT given\n";
    return;
  }
  // tunelore follows the whole 32-bit pointer; one that names no record is an input/output
  // error for every mode that reads the extended record.
  if (pointer < 0 || static_cast<std::size_t>(pointer) >= extended.size()) {
    std::cout << ", " << (pointer < 0 ? "which no record has" : "beyond the end of EXTENDED.DAT") << " ("
              << Count(extended.size(), "record", "records") << "): tunelore stops there with an I/O error\n";
    return;
  }
  const auto index = static_cast<std::size_t>(pointer);
  std::cout << '\n';
  for (int line = 1; line <= extended[index].line_count(); ++line) {
    std::cout << kIndent << "  " << line << " |" << Shown(extended[index].Line(line).view()) << '\n';
  }
}

// A text of the .EXT file as Renegade reads it back.
void PrintText(const renegade::DirRecord& record, const std::vector<std::uint8_t>& ext) {
  const std::int32_t pointer = record.ExtendedPointer();
  if (pointer == renegade::kNoExtendedRecord) {
    std::cout << kIndent << "extended: none\n";
    return;
  }
  const std::int16_t size = record.TextSize();
  std::cout << kIndent << "extended: " << size << " bytes at byte " << pointer;
  if (pointer < 1 || size < 0 || static_cast<std::uint64_t>(pointer) - 1 + static_cast<std::uint64_t>(size) > ext.size()) {
    std::cout << ", outside the .EXT file (" << Count(ext.size(), "byte", "bytes") << "): tunelore stops before its backup\n";
    return;
  }
  const auto lines = renegade::ReadTextLines(std::span(ext).subspan(static_cast<std::size_t>(pointer - 1),
                                                                     static_cast<std::size_t>(size)),
                                            renegade::EmptyStrings::kKept);
  if (!lines) {
    std::cout << ", whose last string runs past its end\n";
    return;
  }
  std::cout << '\n';
  for (std::size_t line = 0; line < lines->size(); ++line)
    std::cout << kIndent << "  " << std::setw(2) << line + 1 << " |" << Shown((*lines)[line].view()) << '\n';
}

// A listing of the releases of today: 221-byte FBASES.DAT records beside it, or where it is
// kept in its area's folder, 124-byte records of its own.
bool TodaysListing(Drives& drives, const Place& listing, const std::vector<std::uint8_t>& bytes) {
  if (auto bases = ReadBytes(drives.Beside(listing, "FBASES.DAT"), true)) {
    if (const auto layout = renegade::DetectFileBases(*bases, bases->size()))
      return *layout == renegade::FileBaseLayout::k221;
  }
  return !bytes.empty() && bytes.size() > 120 && bytes[120] != 8 && bytes[120] != 10 &&
         !tools::NotATodaysListing(bytes);
}

// The texts of a listing of today: the .EXT file given, else the one of its name beside it.
int ShowTodaysListing(Drives& drives, const Place& listing, const std::vector<std::uint8_t>& bytes, const char* name,
                      const std::optional<Place>& given_ext) {
  if (const common::Problem why = tools::NotATodaysListing(bytes))
    throw common::Stop{1, listing.shown + " is not a listing: " + *why};
  const std::size_t cut = listing.path.find_last_of("\\/:");
  const std::string file = listing.path.substr(cut == std::string::npos ? 0 : cut + 1);
  const Place ext_place = given_ext ? *given_ext : drives.Beside(listing, renegade::TextFileName(file));
  const std::vector<std::uint8_t> ext = ReadBytes(ext_place, !given_ext).value_or(std::vector<std::uint8_t>{});
  const renegade::LayoutVerdict verdict = renegade::DetectLayouts(bytes, ext.size(), {}, renegade::FileBaseLayout::k221);
  const renegade::RecordLayouts layouts{renegade::ListingLayout::k124, renegade::ExtendedLayout::kTextFile};
  auto records = SplitRecords<renegade::DirRecord>(listing.shown, bytes, layouts.listing);
  std::cout << name << ": " << Count(records.size(), "entry", "entries") << "; " << ext_place.shown << ": "
            << Count(ext.size(), "byte", "bytes") << "\nLayout: " << renegade::LayoutName(layouts) << ", "
            << verdict.extended_reason << "\n";
  if (verdict.problem) std::cout << "tunelore stops before its backup: " << *verdict.problem << "\n";
  std::cout << '\n';
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::cout << std::setw(5) << i << "  [" << Shown(records[i].FileName().view()) << "]  "
              << Shown(records[i].Description().view()) << '\n';
    PrintText(records[i], ext);
  }
  return 0;
}

// Where EXTENDED.DAT's size leaves its layout open: this listing's pointers and those of the
// other areas of FBASES.DAT beside it, and the texts they name, as tunelore weighs them.
renegade::LinesEvidence::Decision WeighEvidence(Drives& drives, const Place& listing,
                                                const std::vector<std::uint8_t>& bytes,
                                                const std::vector<std::uint8_t>& extended) {
  renegade::LinesEvidence evidence(extended.size());
  const renegade::LinesEvidence::Reader read = [&](std::uint64_t offset, std::size_t size) {
    const std::size_t from = std::min<std::size_t>(offset, extended.size());
    const std::size_t to = std::min<std::size_t>(from + size, extended.size());
    return std::vector<std::uint8_t>(extended.begin() + static_cast<std::ptrdiff_t>(from),
                                     extended.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const std::string own_upper = common::AsciiUpper(dos::LastComponent(listing.path));
  evidence.AddListing(own_upper, bytes, 0, read);
  if (auto bases = ReadBytes(drives.Beside(listing, "FBASES.DAT"), true)) {
    for (std::size_t at = 0; at + renegade::FileBaseRecord::kSize <= bases->size(); at += renegade::FileBaseRecord::kSize) {
      renegade::FileBaseRecord area;
      std::copy_n(bases->begin() + static_cast<std::ptrdiff_t>(at), area.bytes.size(), area.bytes.begin());
      const std::string name = area.DirBaseName().str() + ".DIR";
      if (name == own_upper) continue;
      auto other = ReadBytes(drives.Beside(listing, name), true);
      if (!other) continue;
      if (renegade::SpeaksForLines(*other, other->size(), extended.size())) evidence.AddListing(name, *other, 0, read);
    }
  }
  return evidence.Decide();
}

std::string Help() {
  const common::ProgramReference& reference = common::DirviewReference();
  return R"(Usage: dirview LISTING.DIR [EXTENDED.DAT | LISTING.EXT]
       dirview --help | --version

Shows every entry of a Renegade listing (.DIR file): its index, the file name as
stored, the description and the extended description it points at, in the record
layouts that tunelore would choose, and says which. Files are only read.

Either path may be a host path or a DOS path, quoted for the shell
('C:\BBS\DATA\MODS.DIR', with the drives of )" + std::string(settings::kDrives) + R"(). Without
EXTENDED.DAT the one in the listing's own directory is used, when there is one.

Options:
)" + common::HelpList(reference.options) +
         R"(
)" + common::HelpSettingsAndExitCodes(reference) +
         R"(
See dirview(1).
)";
}

int Run(int argc, char** argv, const settings::Settings& environment) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "--version")) {
    std::cout << (std::string_view(argv[1]) == "--help" ? Help()
                                                        : std::string("dirview ") + common::kVersion + "\n");
    return 0;
  }
  // Any other word starting with "--" is a wrong command line; an unknown option is named.
  bool wrong = argc < 2 || argc > 3;
  for (int i = 1; i < argc && !wrong; ++i) {
    const std::string_view word = argv[i];
    if (!word.starts_with("--")) continue;
    if (word != "--help" && word != "--version") std::cerr << "dirview: unknown option " << word << "\n";
    wrong = true;
  }
  if (wrong) {
    std::cerr << "usage: dirview LISTING.DIR [EXTENDED.DAT]\n"
                 "Shows every entry of a Renegade listing: its index, the file name as stored,\n"
                 "the description and the extended description it points at.\n";
    return 2;
  }
  Drives drives(environment);
  const Place listing = drives.Of(argv[1]);
  const std::vector<std::uint8_t> listing_bytes = *ReadBytes(listing);
  // A second file named .EXT is the listing's texts file, as the releases of today keep them.
  const bool ext_given = argc == 3 && common::AsciiUpper(dos::LastComponent(argv[2])).ends_with(".EXT");
  if (ext_given || TodaysListing(drives, listing, listing_bytes))
    return ShowTodaysListing(drives, listing, listing_bytes, argv[1],
                             argc == 3 ? std::optional(drives.Of(argv[2])) : std::nullopt);
  if (const common::Problem why = tools::NotAListing(listing_bytes))
    throw common::Stop{1, listing.shown + " is not a listing: " + *why};
  const Place beside = argc == 3 ? drives.Of(argv[2]) : drives.Beside(listing, "EXTENDED.DAT");
  std::optional<std::vector<std::uint8_t>> extended_file = ReadBytes(beside, argc == 2);
  const std::optional<Place> in_data_path = extended_file ? std::nullopt : DataPathExtended(drives, listing);
  if (in_data_path) extended_file = ReadBytes(*in_data_path, true);
  const Place& extended_place = in_data_path ? *in_data_path : beside;
  const std::optional<std::string> extended_path =
      extended_file ? std::optional(extended_place.shown) : std::nullopt;
  const std::vector<std::uint8_t> extended_bytes = extended_file ? *extended_file : std::vector<std::uint8_t>{};

  // The layouts as tunelore would choose them, the lines' setting included.
  const renegade::LinesSetting lines{settings::kExtendedLines, renegade::LinesOfCount(environment.extended_lines),
                                     environment.ProblemOf({settings::kExtendedLines})};
  renegade::LayoutVerdict verdict =
      renegade::DetectLayoutsFromHead(listing_bytes, listing_bytes.size(), extended_bytes.size(), lines);
  if (verdict.layouts && verdict.extended_open) {
    const renegade::LinesEvidence::Decision decision = WeighEvidence(drives, listing, listing_bytes, extended_bytes);
    if (decision.layout) {
      verdict.layouts->extended = *decision.layout;
      verdict.extended_reason = decision.reason;
    } else {
      verdict.problem = decision.problem;
      verdict.layouts.reset();
    }
  }
  if (verdict.layouts) verdict.problem = renegade::PointerOutside(listing_bytes, 0, *verdict.layouts, extended_bytes.size());
  if (verdict.problem) verdict.layouts.reset();
  if (!verdict.layouts) {
    throw common::Stop{1, std::string(argv[1]) + ": the record layout is not clear: " + *verdict.problem +
                  " (" + settings::kExtendedLines + "=4 or 9 sets the EXTENDED.DAT layout)"};
  }
  const renegade::RecordLayouts layouts = *verdict.layouts;
  auto records = SplitRecords<renegade::DirRecord>(listing.shown, listing_bytes, layouts.listing);
  std::vector<renegade::ExtendedRecord> extended;
  if (extended_path) extended = SplitRecords<renegade::ExtendedRecord>(*extended_path, extended_bytes, layouts.extended);

  std::cout << argv[1] << ": " << Count(records.size(), "entry", "entries");
  if (extended_path) {
    std::cout << "; " << *extended_path << ": " << Count(extended.size(), "record", "records");
  } else {
    std::cout << "; no EXTENDED.DAT beside it";
  }
  std::cout << "\nLayout: ";
  if (verdict.listing_empty) std::cout << "no listing record to tell its layout by; ";
  std::cout << renegade::LayoutName(layouts) << ", " << verdict.extended_reason << "\n\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    std::cout << std::setw(5) << i << "  ["
              << Shown(record.FileName().view()) << "]  " << Shown(record.Description().view())
              << '\n';
    PrintExtended(record.ExtendedPointer(), extended, extended_path.has_value());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  try {
    return Run(argc, argv, settings::Read(envp));
  } catch (const common::Stop& stop) {
    std::cerr << "dirview: " << stop.message << '\n';
    return stop.exit_code;
  } catch (const fs::filesystem_error& error) {
    std::cerr << "dirview: " << error.what() << '\n';
    return 1;
  }
}
