// The pane of a private tmux server as JSON, for the tests written in Python, so that they read
// the terminal with the same parser as the others: rows of [character, fg, bg] cells.
//   tmux_capture SERVER [HISTORY]

#include <cstdio>
#include <string>

#include "support/program_run.h"
#include "support/tmux_session.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tmux_capture SERVER [HISTORY]\n");
    return 2;
  }
  std::vector<std::string> args{"-L", argv[1], "capture-pane", "-p", "-e", "-N"};
  if (argc == 3) args.insert(args.end(), {"-S", "-" + std::string(argv[2])});
  const support::ProgramRun run = support::RunProgram("tmux", args);
  if (run.exit_code != 0) {
    std::fprintf(stderr, "tmux_capture: %s", run.err.c_str());
    return 1;
  }
  std::string json = "[";
  const support::Pane pane = support::ParsePane(run.out);
  for (std::size_t y = 0; y < pane.size(); ++y) {
    json += y ? ",\n[" : "[";
    for (std::size_t x = 0; x < pane[y].size(); ++x) {
      const support::PaneCell& cell = pane[y][x];
      json += x ? ",[\"" : "[\"";
      for (char c : cell.ch) {
        if (c == '"' || c == '\\') json += '\\';
        json += c;
      }
      json += "\"," + std::to_string(cell.fg) + "," + std::to_string(cell.bg) + "]";
    }
    json += "]";
  }
  json += "]\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}
