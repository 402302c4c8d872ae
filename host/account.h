#pragma once
// Who the program runs as, in the names a sysop knows.

#include <string>

namespace host {

// The user whose rights the program's opens are checked against.
unsigned EffectiveUser();
// A user's login name, or "uid N" when the host has none for it.
std::string UserName(unsigned uid);

}  // namespace host
