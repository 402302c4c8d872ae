#pragma once
// After a save: are the archivers and FBASES.DAT where tunelore will look for them? A mistyped
// path is saved all the same; this only tells the sysop.

#include <string>
#include <vector>

#include "common/config_record.h"
#include "dos/dos.h"

namespace setup {

struct MissingFile {
  std::string path;  // the DOS path tunelore will use
  std::string why;   // empty when the file or its folder is not there, else a DOS error's meaning
};

// PKUNZIP.EXE, ARJ.EXE and LHARC.EXE in their paths where these are not empty, and FBASES.DAT
// in the data path, in that order: those not found, or, for FBASES.DAT, not openable for
// reading and writing as tunelore opens it.
std::vector<MissingFile> MissingFiles(dos::Dos& dos, const common::ConfigRecord& record);

}  // namespace setup
