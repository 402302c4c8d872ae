// A serving child for the serving tests. Started with --serve it answers each request by its
// second word: "exit=N" ends the request with code N and the directory it ran in as output,
// "stray" writes to stderr outside the answer first, "crash" writes to stderr and aborts,
// "hang" never answers. Started otherwise it says "once" and ends with code 0.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/serving.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1] != host::kServeOption) {
    std::cout << "once";
    return 0;
  }
  auto channel = host::RequestChannel::FromStdin();
  if (!channel) return 2;
  while (const auto request = channel->Next()) {
    const std::string word = request->argv.size() > 1 ? request->argv[1] : "";
    host::ChildExit exit;
    exit.started = true;
    if (word == "crash") {
      std::cerr << "dying" << std::endl;
      std::abort();
    }
    if (word == "hang") ::pause();
    if (word == "stray") std::cerr << "stray " << std::flush;
    if (word.starts_with("exit=")) exit.exit_code = std::atoi(word.c_str() + 5);
    std::filesystem::current_path(request->cwd);
    exit.output = std::filesystem::current_path().string() + "\n";
    if (!channel->Answer(exit)) return 3;
  }
  return 0;
}
