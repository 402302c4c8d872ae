#pragma once
// The kernel's Landlock rules: a process gives up every file access but those it names, for
// itself and every child it starts from then on. Where the kernel offers no Landlock, nothing
// changes.

#include <string>
#include <vector>

namespace host {

struct FileRules {
  std::vector<std::string> read;   // files it may read; folders: read with all below them
  std::vector<std::string> list;   // folders whose names (not their files) it may read
  std::vector<std::string> run;    // files it may read and start; folders: all below them
  // Files it may read and write; folders below which it may read, write, make, remove and rename.
  std::vector<std::string> write;
};

enum class Confinement { kConfined, kNotOffered, kFailed };

// True when the kernel offers Landlock.
bool FileRulesOffered();
// Confines this process to rules, and with them every TCP connection it might make. A path
// that does not exist is left out; where another step fails, err is its errno and step says
// which ("adding a rule for /tmp/x").
Confinement ConfineFiles(const FileRules& rules, int& err, std::string& step);
// A program to start and, where it is a script, the folder of the interpreter its first line
// names, where the programs it starts lie too.
std::vector<std::string> ProgramFiles(const std::string& program);
// What a dynamically linked program loads before it runs: the loader's cache and the folders
// of shared libraries (ConfineFiles leaves out those a host does not have).
std::vector<std::string> LoaderFiles();

}  // namespace host
