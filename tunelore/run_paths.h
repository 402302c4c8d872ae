#pragma once
// Where a run's files are: the data directory's from TUNELORE.CFG's DataPath, the run's own
// folders under the directory it was started in, and each area's listing and .EXT file. Each
// path is joined here, once.

#include <string_view>

#include "common/short_text.h"

namespace tunelore {

using common::Text;

// An area of FBASES.DAT as the run walks it.
struct FileArea {
  Text name;          // as the BBS shows it
  Text listing_name;  // DirBaseName + ".DIR", or the listing word as typed
  Text area_dir;      // AreaDir: where the area's files are
  Text listing_dir;   // where the listing is: empty for the data path, else area_dir
  // The listing word + ".DIR" where neither names a file, for the message of the one typed.
  Text also_tried{};
};

struct RunPaths {
  explicit RunPaths(const Text& data_path);

  Text data_path;   // DataPath, ending in a backslash as setup stores it (or empty)
  Text file_bases;  // FBASES.DAT in the data path
  Text extended;    // EXTENDED.DAT in the data path
  // Set by the run's start.
  Text start_dir{};   // StartDir: the current directory at the start, where TUNELORE.CFG is
  Text backup_dir{};  // BackupDir
  Text temp_dir{};    // TempDir, where the run works

  // The folder of an area's listing and .EXT file: the area's folder where it keeps its
  // listing there (221-byte FBASES.DAT records with FADirDLPath set), else the data path.
  Text ListingFolder(const FileArea& area) const;
  Text Listing(const FileArea& area) const;
  // Another file of that folder.
  Text InListingFolder(const FileArea& area, const Text& name) const;
  // The area's .EXT file, beside its listing.
  Text TextFile(const FileArea& area) const;
  // A file of the start directory: TUNELORE.CFG, TUNELORE.JNL.
  Text InStartDir(const char* name) const;
};

// A file of the area: AreaDir and the name as the original joined them, one after the other
// (AreaDir ends in a backslash); made for every record.
Text AreaFile(const FileArea& area, std::string_view name);

}  // namespace tunelore
