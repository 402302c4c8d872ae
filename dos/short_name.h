#pragma once
// DOS 8.3 names for host names. A host name that is a valid 8.3 name shows in capitals; any
// other one (too long, blanks, several dots, characters DOS refuses, or a case variant of a
// name already shown) gets a unique alias in the ABCDEF~1.EXT form. The aliases are a pure
// function of the sorted directory listing, so every run shows the same names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// True when name is a valid DOS 8.3 name apart from letter case: 1 to 8 characters, optionally
// a dot and 1 to 3 more, none of them a blank, a control character or one of "*+,./:;<=>?[\]|.
bool IsShortName(std::string_view name);

// The names of a directory listing by their capitals (UpperName), found without building them:
// a table of listing indices, one allocation for a directory of any size.
class UpperIndex {
 public:
  UpperIndex() = default;
  explicit UpperIndex(std::span<const std::string> sorted_host_names);

  struct Holder {
    std::size_t index;  // the first name in byte order with these capitals
    bool shared;        // other names have them too
  };
  // sorted_host_names is the listing the index was made of.
  std::optional<Holder> Find(std::span<const std::string> sorted_host_names,
                             std::string_view name) const;
  // True when no name before the index-th has its capitals.
  bool FirstWithItsCapitals(std::size_t index) const { return !later_holder_[index]; }

 private:
  std::vector<std::uint32_t> slots_;  // listing index + 1 and kShared; 0 is free
  std::vector<bool> later_holder_;
};

// The DOS name of every host name of one directory, in the same order. sorted_host_names is
// the directory's listing in byte order, without "." and "..".
std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names);
// The same with the listing's index at hand.
std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names,
                                    const UpperIndex& index);

}  // namespace dos
