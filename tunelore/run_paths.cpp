/*
 * Builds the run's DOS paths from the data directory, the start directory and an area's own
 * folders; listing and text paths all go through ListingFolder, so they share one folder.
 */
#include "tunelore/run_paths.h"

#include "common/text_helpers.h"
#include "dos/dos_path.h"
#include "renegade/text_file.h"

namespace tunelore {

// DataPath is joined as the original joined it: its text and the name, one after the other.
RunPaths::RunPaths(const Text& data) : data_path(data), file_bases(data + "FBASES.DAT"), extended(data + "EXTENDED.DAT") {}

Text RunPaths::ListingFolder(const FileArea& area) const {
  return area.listing_dir.empty() ? data_path : area.listing_dir;
}

Text RunPaths::Listing(const FileArea& area) const { return InListingFolder(area, area.listing_name); }

// No separator is put in: a folder "D:\LST\" gives "D:\LST\MODS.DIR", but "D:\LST" would give
// "D:\LSTMODS.DIR".
Text RunPaths::InListingFolder(const FileArea& area, const Text& name) const { return ListingFolder(area) + name; }

Text RunPaths::TextFile(const FileArea& area) const {
  return InListingFolder(area, Text(renegade::TextFileName(area.listing_name.view())));
}

Text RunPaths::InStartDir(const char* name) const { return Text(dos::JoinDosPath(start_dir.view(), name)); }

// Goes by area_dir, with no fallback to data_path when that is empty.
Text AreaFile(const FileArea& area, std::string_view name) { return common::TextOfParts({area.area_dir.view(), name}); }

}  // namespace tunelore
