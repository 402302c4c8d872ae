// A child program for the process tests: writes its arguments, one a line, to ARGS.TXT in its
// working directory; "--exit=N" ends it with code N, "--signal" kills it with SIGTERM.

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
  std::ofstream out("ARGS.TXT");
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out.close();
  if (argc > 1 && std::string_view(argv[1]).starts_with("--exit=")) return std::atoi(argv[1] + 7);
  if (argc > 1 && std::string_view(argv[1]) == "--signal") ::raise(SIGTERM);
  return 0;
}
