// ARJ archives are unpacked by Debian's arj: started in the staging directory in a session of
// its own (so it cannot ask anything), without the options it would read from ARJ_SW, and
// with a file-size limit; what it left is counted against the limits before anything moves.

#include <signal.h>

#include <string>

#include "archivers/over_limit.h"
#include "archivers/unpack.h"
#include "common/text_helpers.h"
#include "host/process.h"

namespace archivers {

common::Problem UnpackArj(const UnpackJob& job, std::vector<StagedFile>& files) {
  const std::optional<std::string>& tool = job.arj;
  if (!tool) return "cannot find arj on PATH (Debian package arj)";

  // e drops stored directories; -y answers every question with yes; -i: no progress bar.
  host::ChildStart start;
  start.program = *tool;
  start.args = {"e", "-y", "-i", job.archive_host};
  start.cwd = job.staging;
  start.environment = job.arj_environment;
  start.max_file_size = job.limits.max_bytes;
  start.own_session = true;
  const host::ChildExit exit = host::RunChild(start);
  if (!exit.started) return "cannot start " + *tool;
  if (exit.exit_code == 128 + SIGXFSZ)
    return OverLimit(job.archive, Limit::kBytes, job.limits);
  if (exit.exit_code != 0) {
    std::string problem = job.archive + ": arj could not unpack it (exit code " +
                          std::to_string(exit.exit_code) + ")";
    // The tool's last line of output, which says why it failed.
    const std::string said = Printable(std::string(common::LastLine(exit.output, " \t\n\v\f\r")));
    if (!said.empty()) problem += ": " + said;
    return problem;
  }

  StagedFiles staged = CollectStaged(job.staging);
  if (staged.problem) return staged.problem;
  if (!staged.refused.empty())
    return job.archive + ": refused, \"" + Printable(staged.refused.front()) +
           "\" is no ordinary file";
  if (staged.files.size() > job.limits.max_entries)
    return OverLimit(job.archive, Limit::kEntries, job.limits);
  if (staged.bytes > job.limits.max_bytes)
    return OverLimit(job.archive, Limit::kBytes, job.limits);
  files = std::move(staged.files);
  return {};
}

}  // namespace archivers
