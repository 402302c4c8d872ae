#pragma once
// Action codes that items hand to the form manager.

namespace tot {

namespace action {
inline constexpr int kNothing = 0;
inline constexpr int kNextItem = 1;
inline constexpr int kPreviousItem = 2;
inline constexpr int kFinished = 3;
inline constexpr int kEscaped = 4;
inline constexpr int kEnterInField = 7;
inline constexpr int kHelp = 8;
// 9 to 17 end the run with their own code.
inline constexpr int kFirstEnding = 9;
inline constexpr int kLastEnding = 17;
}  // namespace action

}  // namespace tot
