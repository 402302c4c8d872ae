#include "common/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(WholeNumber, DigitsAloneMakeANumber) {
  const std::vector<std::pair<std::string_view, std::optional<std::uint64_t>>> cases{
      {"0", 0},
      {"007", 7},
      {"256", 256},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 8", std::nullopt},
      {"8 ", std::nullopt},
      {"12k", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(common::WholeNumber(text), value) << text;
}

}  // namespace
