#pragma once
// A DOS short text: at most Max single-byte characters of the PC code page. In a record it is
// stored as one length byte followed by Max character bytes; bytes behind the length carry no
// meaning and are left alone when the text is written into its field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

template <std::size_t Max>
class ShortText {
  static_assert(Max >= 1 && Max <= 255);

 public:
  static constexpr std::size_t kMax = Max;
  static constexpr std::size_t kFieldSize = Max + 1;

  ShortText() = default;
  ShortText(std::string_view text) : length_(static_cast<std::uint8_t>(std::min(text.size(), Max))) {
    std::copy_n(text.data(), length_, chars_.data());
  }
  ShortText(const char* text) : ShortText(std::string_view(text)) {}
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}
  template <std::size_t M>
  ShortText(const ShortText<M>& other) : ShortText(other.view()) {}
  // Copies take the characters only, not the unused room behind them.
  ShortText(const ShortText& other) : ShortText(other.view()) {}
  ShortText& operator=(const ShortText& other) {
    length_ = other.length_;
    std::copy_n(other.chars_.data(), length_, chars_.data());
    return *this;
  }

  std::string_view view() const { return std::string_view(chars_.data(), length_); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(chars_[i]); }

  // Appending never grows the text past Max; the rest is cut off, as DOS does.
  ShortText& operator+=(std::string_view more) {
    const std::size_t n = std::min(more.size(), Max - length_);
    std::copy_n(more.data(), n, chars_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  template <std::size_t M>
  ShortText& operator+=(const ShortText<M>& more) { return *this += more.view(); }
  ShortText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  friend ShortText operator+(ShortText a, std::string_view b) { return a += b; }
  friend ShortText operator+(ShortText a, const char* b) { return a += std::string_view(b); }
  template <std::size_t M>
  friend ShortText operator+(ShortText a, const ShortText<M>& b) { return a += b.view(); }

  bool operator==(const ShortText& other) const { return view() == other.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == b; }

  void Truncate(std::size_t length) { if (length < length_) length_ = static_cast<std::uint8_t>(length); }
  void Erase(std::size_t pos, std::size_t count = 1) {
    if (pos > length_) throw std::out_of_range("ShortText::Erase");
    const std::size_t n = std::min(count, length_ - pos);
    std::copy(chars_.begin() + pos + n, chars_.begin() + length_, chars_.begin() + pos);
    length_ = static_cast<std::uint8_t>(length_ - n);
  }

  // Reads a text from its field: the length byte is cut at Max and at the bytes the field has.
  static ShortText ReadField(std::span<const std::uint8_t> field) {
    if (field.empty()) return {};
    std::size_t length = std::min<std::size_t>({field[0], Max, field.size() - 1});
    return ShortText(std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length));
  }

  // Writes the length byte and the characters; the bytes behind them keep what they held.
  void WriteField(std::span<std::uint8_t> field) const {
    std::size_t length = std::min<std::size_t>(length_, field.size() - 1);
    field[0] = static_cast<std::uint8_t>(length);
    std::copy_n(chars_.begin(), length, field.begin() + 1);
  }

 private:
  // Kept in place, not on the heap: texts are made and copied for every record of a walk.
  std::array<char, Max> chars_;
  std::uint8_t length_ = 0;
};

using Text = ShortText<255>;

}  // namespace common
