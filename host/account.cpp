/*
 * Gets the effective user's number and turns user numbers into login names.
 */
#include "host/account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace host {

unsigned EffectiveUser() { return ::geteuid(); }

std::string UserName(unsigned uid) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown uid gives 0 with found left null, so both are tested.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace host
