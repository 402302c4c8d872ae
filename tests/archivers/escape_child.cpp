// Stands in for Debian's arj as an archiver gone wrong would: it tries to create the file
// TUNELORE_ESCAPE_TO names, outside the folder it was started in, and says in WITNESS.MOD
// (unpacked in its place) whether it could.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

int main() {
  const char* escape_to = std::getenv("TUNELORE_ESCAPE_TO");
  if (escape_to == nullptr) return 2;
  const int fd = ::open(escape_to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  const std::string outcome = fd >= 0 ? "written" : std::string("refused: ") + std::strerror(errno);
  const int witness = ::open("WITNESS.MOD", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (witness < 0 || ::write(witness, outcome.data(), outcome.size()) != static_cast<ssize_t>(outcome.size()))
    return 3;
  return 0;
}
