#include "renegade/file_base_record.h"

#include <span>

namespace renegade {

namespace {
constexpr std::size_t kDirBaseNameOffset = 41;
constexpr std::size_t kAreaDirOffset = 54;
}  // namespace

common::ShortText<40> FileBaseRecord::AreaName() const {
  return common::ShortText<40>::ReadField(std::span(bytes).first(common::ShortText<40>::kFieldSize));
}

common::ShortText<12> FileBaseRecord::DirBaseName() const {
  return common::ShortText<12>::ReadField(
      std::span(bytes).subspan(kDirBaseNameOffset, common::ShortText<12>::kFieldSize));
}

common::Text FileBaseRecord::AreaDir() const {
  return common::Text::ReadField(std::span(bytes).subspan(kAreaDirOffset));
}

}  // namespace renegade
