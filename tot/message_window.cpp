#include "tot/message_window.h"

#include <algorithm>
#include <optional>

#include "tot/button.h"
#include "tot/key_source.h"
#include "tot/modal_loop.h"

namespace tot {

namespace {
constexpr std::string_view kOkCaption = "  ~O~K  ";
constexpr int kCloseDelay = 100;
}  // namespace

// The rectangle is provisional, since Show places the window before drawing it. title_ is declared
// before window_, so it is already filled when window_ is built from it.
MessageWindow::MessageWindow(std::string title) : title_(std::move(title)), window_(1, 1, 2, 2, title_) {}

void MessageWindow::Show(Toolkit& toolkit) {
  crt::Console& console = toolkit.console;
  Caption ok = ParseCaption(kOkCaption);
  // Room for the longest line, for the title beside the close icon, and for the button.
  int width = static_cast<int>(ok.text.size()) + 4;
  width = std::max(width, static_cast<int>(title_.size()) + 10);
  for (const std::string& line : lines_) width = std::max(width, static_cast<int>(line.size()));
  int height = static_cast<int>(lines_.size()) + 2;  // the lines, the button and its shadow
  int left = (crt::kColumns - (width + 2)) / 2 + 1;
  int top = (crt::kRows - (height + 2)) / 2 + 1;
  window_.Place(left, top, left + width + 1, top + height + 1);
  window_.Draw(console);

  const int button_column = (width - static_cast<int>(ok.text.size())) / 2 + 1;
  const int button_row = static_cast<int>(lines_.size()) + 1;
  ItemContext context{console, window_, toolkit.look};
  auto draw_contents = [&] {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      window_.WriteInterior(console, 1, static_cast<int>(i) + 1, lines_[i], window_.colors().body);
    DrawButtonFace(context, button_column, button_row, ok, true);
    console.SetCursorShape(crt::CursorShape::kHidden);
  };
  draw_contents();

  // Any end closes it: the close icon, a key that says OK or a click on the button.
  const auto handle = [&](const KeyEvent& event) -> std::optional<int> {
    if (event.code == key::kEnter || event.code == key::kEsc || event.code == 'O' || event.code == 'o') return 0;
    int column = 0, row = 0;
    if (event.code == key::kLeftClick && window_.ToInterior(event.x, event.y, column, row) && row == button_row &&
        column >= button_column && column < button_column + static_cast<int>(ok.text.size()))
      return 0;
    return std::nullopt;
  };
  static_cast<void>(RunModal(toolkit, {.window = window_, .redraw = draw_contents, .before_read = {}, .handle = handle}));
  console.Pause(kCloseDelay);
  window_.Remove(console);
}

}  // namespace tot
