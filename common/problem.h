#pragma once
// What went wrong where no DOS error number says it: a sentence without its full stop, for the
// caller to put in its own message. Below the programs such problems are returned, never
// thrown; a DOS call's failure is a dos::DosError instead.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace common {

// Nothing when all went well.
using Problem = std::optional<std::string>;

// A value, or the problem that kept it from being made.
template <class T>
class [[nodiscard]] OrProblem {
 public:
  OrProblem(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  static OrProblem Failed(std::string problem) { return OrProblem(std::in_place_index<1>, std::move(problem)); }

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const std::string& problem() const { return std::get<1>(held_); }
  T& operator*() { return std::get<0>(held_); }
  const T& operator*() const { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

 private:
  template <std::size_t I>
  OrProblem(std::in_place_index_t<I> index, std::string problem) : held_(index, std::move(problem)) {}
  std::variant<T, std::string> held_;
};

// An orderly stop of a program, thrown by its own code and caught by its main, which ends
// with the exit code; the message is shown by main, or was shown already and is logged.
struct Stop {
  int exit_code;
  std::string message = {};
};

}  // namespace common
