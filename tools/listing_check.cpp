#include "listing_check.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "renegade/layout_detection.h"
#include "renegade/record_layout.h"
#include "common/text_helpers.h"

namespace tools {

namespace {

// As many records as tunelore looks at when it chooses a layout: a damaged entry further on
// is shown, not taken for a sign that the file is something else.
constexpr std::size_t kRecordsLookedAt = 16;

constexpr std::string_view kNotInNames = "\"*+,/:;<=>?[\\]|";

bool NameCharacter(unsigned char ch) { return ch > 32 && ch != 127 && kNotInNames.find(static_cast<char>(ch)) == std::string_view::npos; }

// The file name field at the record's start (a length byte and 12 characters, the same in
// both layouts), as tunelore reads it: the bytes CleanName drops left out, an 8.3 name.
common::Problem NameProblem(std::span<const std::uint8_t> record) {
  const std::uint8_t length = record[0];
  if (length == 0 || length > 12) return "a file name of " + std::to_string(length) + " characters";
  const common::Text stored(std::string_view(reinterpret_cast<const char*>(record.data()) + 1, length));
  const std::string name = common::CleanName(stored).str();
  const std::size_t dot = name.find('.');
  const std::string_view base = std::string_view(name).substr(0, dot);
  const std::string_view extension = dot == std::string::npos ? "" : std::string_view(name).substr(dot + 1);
  const bool shaped = !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
                      extension.find('.') == std::string_view::npos;
  const auto all_name_characters = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return NameCharacter(static_cast<unsigned char>(c)); });
  };
  if (!shaped || !all_name_characters(base) || !all_name_characters(extension)) return "no DOS file name";
  return std::nullopt;
}

// Why the bytes are no listing of this record size; nothing when they may be.
common::Problem ProblemAs(std::span<const std::uint8_t> bytes, std::size_t record_size) {
  const std::size_t count = std::min(bytes.size() / record_size, kRecordsLookedAt);
  for (std::size_t index = 0; index < count; ++index) {
    if (const common::Problem problem = NameProblem(bytes.subspan(index * record_size, record_size)))
      return "record " + std::to_string(index) + " read as a " + std::to_string(record_size) + "-byte record has " +
             *problem;
  }
  return std::nullopt;
}

}  // namespace

namespace {

common::Problem NotAnEarlierListing(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  common::Problem first_problem;
  bool whole = false;
  for (renegade::ListingLayout layout : {renegade::ListingLayout::k146, renegade::ListingLayout::k148}) {
    const std::size_t record_size = renegade::ListingRecordSize(layout);
    if (bytes.size() % record_size != 0) continue;
    whole = true;
    common::Problem problem = ProblemAs(bytes, record_size);
    if (!problem) return std::nullopt;
    if (!first_problem) first_problem = std::move(problem);
  }
  if (!whole) return "its " + std::to_string(bytes.size()) + " bytes are no whole number of 146- or 148-byte records";
  return first_problem;
}

}  // namespace

common::Problem NotAListing(std::span<const std::uint8_t> bytes) {
  common::Problem problem = NotAnEarlierListing(bytes);
  if (problem && renegade::IsTransitionalListing(bytes, bytes.size())) return std::string(renegade::kTransitionalListing);
  return problem;
}

common::Problem NotATodaysListing(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 124 != 0 && renegade::IsTransitionalListing(bytes, bytes.size()))
    return std::string(renegade::kTransitionalListing);
  if (bytes.size() % 124 != 0) return "its " + std::to_string(bytes.size()) + " bytes are no whole number of 124-byte records";
  return ProblemAs(bytes, 124);
}

}  // namespace tools
