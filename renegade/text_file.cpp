/*
 * Splits a text into length-prefixed strings and joins lines into such bytes again; the length
 * byte counts only the characters after it.
 */
#include "renegade/text_file.h"

namespace renegade {

std::optional<TextLines> ReadTextLines(std::span<const std::uint8_t> text, EmptyStrings empty) {
  TextLines lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = text[at];
    // A length byte of 5 at offset 0 needs 6 bytes, so a 5-byte text is refused whole.
    if (at + 1 + length > text.size()) return std::nullopt;
    if (length > 0 || empty == EmptyStrings::kKept) lines.push_back(ExtendedLine::ReadField(text.subspan(at, 1 + length)));
    at += 1 + length;
  }
  return lines;
}

std::vector<std::uint8_t> TextBytes(const TextLines& lines) {
  std::vector<std::uint8_t> bytes;
  for (const ExtendedLine& line : lines) {
    if (line.empty()) continue;
    bytes.push_back(static_cast<std::uint8_t>(line.size()));
    bytes.insert(bytes.end(), line.view().begin(), line.view().end());
  }
  return bytes;
}

std::string TextFileName(std::string_view listing_name) {
  // Without a dot rfind gives npos, and substr then keeps the whole name.
  return std::string(listing_name.substr(0, listing_name.rfind('.'))) + ".EXT";
}

}  // namespace renegade
