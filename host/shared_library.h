#pragma once
// A shared library loaded while the program runs (dlopen), for a part that few runs need: a
// run that never asks for it neither maps it nor binds its dependencies at start.

#include <optional>
#include <string>

namespace host {

class SharedLibrary {
 public:
  // The library that name finds as the host's loader looks for it, kept loaded to the end
  // of the process; nothing, with error set to the loader's words, when it cannot be loaded.
  static std::optional<SharedLibrary> Load(const char* name, std::string& error);

  // The address of the symbol named, or nullptr when the library has none.
  void* Symbol(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace host
