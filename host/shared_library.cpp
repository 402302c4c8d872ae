/*
 * Loads a library with dlopen and looks up its symbols by name.
 */
#include "host/shared_library.h"

#include <dlfcn.h>

namespace host {

std::optional<SharedLibrary> SharedLibrary::Load(const char* name, std::string& error) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    // dlerror may return null, and a std::string cannot be made from that.
    error = why ? why : name;
    return std::nullopt;
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace host
