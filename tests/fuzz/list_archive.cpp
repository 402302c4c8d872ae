// list_archive zip|arj|lzh FILE: the stored names the listing reader finds, one a line, or
// "damaged: why" and exit code 1. The differential check compares it with Debian's tools.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "archivers/archive_listing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: list_archive zip|arj|lzh FILE\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::string kind = argv[1];
  const auto list = kind == "zip" ? archivers::ListZip
                    : kind == "arj" ? archivers::ListArj
                                    : archivers::ListLzh;
  const archivers::Listing listing = list(bytes);
  if (listing.problem) {
    std::cout << "damaged: " << *listing.problem << '\n';
    return 1;
  }
  for (const archivers::ArchiveEntry& entry : listing.entries) std::cout << entry.name << '\n';
  return 0;
}
