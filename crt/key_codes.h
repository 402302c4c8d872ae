#pragma once
// Key codes as a DOS program numbers them: a character key is its character code, an extended
// key is 256 plus its BIOS scan code, a click of the left mouse button is 513.

namespace crt {

namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kShiftTab = 256 + 15;
inline constexpr int kAltO = 256 + 24;
inline constexpr int kAltD = 256 + 32;
inline constexpr int kAltH = 256 + 35;
inline constexpr int kAltC = 256 + 46;
inline constexpr int kF1 = 256 + 59;
inline constexpr int kF10 = 256 + 68;
inline constexpr int kHome = 256 + 71;
inline constexpr int kUp = 256 + 72;
inline constexpr int kPgUp = 256 + 73;
inline constexpr int kLeft = 256 + 75;
inline constexpr int kRight = 256 + 77;
inline constexpr int kEnd = 256 + 79;
inline constexpr int kDown = 256 + 80;
inline constexpr int kPgDn = 256 + 81;
inline constexpr int kInsert = 256 + 82;
inline constexpr int kDel = 256 + 83;
inline constexpr int kCtrlF5 = 256 + 98;
inline constexpr int kLeftClick = 513;
// The left button moved while held, and let go: the toolkit's own codes, for dragging windows.
inline constexpr int kLeftDrag = 514;
inline constexpr int kLeftRelease = 515;
}  // namespace key

// Alt plus a letter (either case), or 0 for any other character.
int AltLetterCode(char letter);

enum class Modifier { kNone, kShift, kCtrl, kAlt };
// F1 to F12 alone or with one of Shift, Ctrl and Alt, as the BIOS numbers them; 0 for any
// other number.
int FunctionKeyCode(int number, Modifier modifier = Modifier::kNone);

// What a key source delivers: a key code, with the screen cell of a click (counted from 1).
// A key the terminal sent that has no code here (a character CP437 lacks) comes as refused, so
// the toolkit can sound the beep.
struct KeyEvent {
  int code = 0;
  int x = 0;
  int y = 0;
  bool refused = false;
  bool operator==(const KeyEvent&) const = default;
};

inline KeyEvent Key(int code) { return KeyEvent{code, 0, 0, false}; }
inline KeyEvent Click(int x, int y) { return KeyEvent{key::kLeftClick, x, y, false}; }
inline KeyEvent Drag(int x, int y) { return KeyEvent{key::kLeftDrag, x, y, false}; }
inline KeyEvent Release(int x, int y) { return KeyEvent{key::kLeftRelease, x, y, false}; }
inline KeyEvent Refused() { return KeyEvent{0, 0, 0, true}; }

}  // namespace crt
