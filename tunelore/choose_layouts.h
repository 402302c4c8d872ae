#pragma once
// The run's choice of record layouts, before anything is written: files that fit no layout,
// or contradict each other, stop the run before its backup.

#include <optional>
#include <vector>

#include "renegade/record_layout.h"

#include "tunelore/file_area.h"
#include "tunelore/program.h"

namespace tunelore {

// The run's first step of them: sets program.file_bases from FBASES.DAT's size (and where it
// fits both layouts, its first records); a size that fits neither is an orderly stop with the
// message of a layout that is not clear. A missing FBASES.DAT is left to the lookup.
void ChooseFileBases(Program& program);
// The run's step for an area: reads its listing and its texts' file (EXTENDED.DAT, where its
// size leaves the layout open every area's listing too, or the area's .EXT file), and sets
// program.layouts; files that fit no layout are an orderly stop with a message. A file that
// cannot be opened is left to the backup, which says so.
void ChooseLayouts(Program& program, const FileArea& area);
// What a stopped run's journal may have written into an area's files, before any pointer is
// looked at (it may have left one whose text is not written yet) and whatever size a cut left
// EXTENDED.DAT at: the listing's layout, and the texts' where the lines' setting, a
// 148-byte listing or today's file bases tell it. None when the listing's layout is not clear
// or it does not open.
struct JournalLayouts {
  renegade::ListingLayout listing = renegade::ListingLayout::k146;
  std::optional<renegade::ExtendedLayout> texts;  // none: four or nine lines, not told
};
std::optional<JournalLayouts> LayoutsOf(Program& program, const FileArea& area);
// ChooseLayouts for each area's listing in turn, which must all agree on EXTENDED.DAT's
// layout, since they share the file; a listing that holds no record has no say. Two that
// disagree are an orderly stop with a message too. Leaves program.layouts at the last area's
// and returns the texts' layout they agree on (the last area's where none has a say).
renegade::ExtendedLayout ChooseSharedLayouts(Program& program, const std::vector<FileArea>& areas);
// Makes the texts of the generation the run's layouts chose once: EXTENDED.DAT's records of
// four or nine lines, or the areas' .EXT files. Their one record buffer starts afresh.
void StartTexts(Program& program, renegade::ExtendedLayout layout);

}  // namespace tunelore
