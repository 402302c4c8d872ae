// A child program for the process tests: writes its arguments, one a line, to ARGS.TXT in its
// working directory; "--exit=N" ends it with code N, "--signal" kills it with SIGTERM,
// "--out=TEXT" writes TEXT to stdout and "!" to stderr, "--file=N" writes N bytes to BIG,
// "--chatter=N" writes the numbers 0 to N-1, a line each, to stdout.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
  std::ofstream out("ARGS.TXT");
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out.close();
  const std::string_view arg = argc > 1 ? argv[1] : "";
  if (arg.starts_with("--exit=")) return std::atoi(argv[1] + 7);
  if (arg == "--signal") ::raise(SIGTERM);
  if (arg.starts_with("--out=")) {
    std::fputs(argv[1] + 6, stdout);
    std::fflush(stdout);
    std::fputs("!", stderr);
  }
  if (arg.starts_with("--file=")) {
    std::ofstream big("BIG");
    for (int i = std::atoi(argv[1] + 7); i > 0; --i) big.put('x');
  }
  if (arg.starts_with("--chatter="))
    for (int i = 0, n = std::atoi(argv[1] + 10); i < n; ++i) std::printf("%d\n", i);
  return 0;
}
