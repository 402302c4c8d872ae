#pragma once
// What `tunelore --help` and `tunelore --version` print: the Linux-style synopsis, the
// settings and the exit codes. The DOS usage text stays for the DOS command forms.

#include <string>

namespace tunelore {

std::string HelpText();
std::string VersionText();

}  // namespace tunelore
