/*
 * Runs a form: it draws the window and items, then gives each key or click to the item that claims
 * it. Act finds that item through ClaimKey or ClaimClick, moves the focus if the claim asks for
 * it, then steps, calls for help or ends the run. The shared focus_ decides which item is offered
 * a key first, whose hint shows and who sets the cursor, and it outlives a run.
 */
#include "tot/form.h"

#include "tot/actions.h"
#include "tot/key_source.h"
#include "tot/modal_loop.h"

namespace tot {

Form::Form(Toolkit& toolkit)
    : toolkit_(toolkit), window_(10, 5, 70, 20), help_hook_([&toolkit](int) { toolkit.console.Beep(); }) {}

std::uint8_t Form::Run() {
  crt::Console& console = toolkit_.console;
  ItemContext context{console, window_, toolkit_.look};
  if (!window_.drawn()) window_.Draw(console);
  // A focus kept from an earlier run stands; otherwise the first item able to take it does, and if
  // there is none focus_ stays empty.
  if (!focus_) {
    for (std::size_t i = 0; i < items_.size() && !focus_; ++i)
      if (items_[i]->CanFocus()) focus_ = i;
  }
  DrawItems(context);

  const auto show_cursor = [&] {
    if (focus_) items_[*focus_]->ShowCursor(context);
  };
  const std::optional<int> ended =
      RunModal(toolkit_, {.window = window_,
                          .redraw = [&] { DrawItems(context); },
                          .before_read = show_cursor,
                          .handle = [&](const KeyEvent& event) { return Act(context, event); }});
  // No code means the close icon was clicked: that counts as an escape and removes the window,
  // while an action code leaves it on the screen.
  if (!ended) {
    window_.Remove(console);
    return action::kEscaped;
  }
  console.Flush();
  return static_cast<std::uint8_t>(*ended);
}

std::optional<int> Form::Act(ItemContext& context, const KeyEvent& event) {
  std::optional<Found> found =
      event.code == key::kLeftClick ? ClaimClick(event.x, event.y) : ClaimKey(context, event.code);
  if (!found) return std::nullopt;
  // The focus moves before the action, so help gets the new item's id and a step starts from
  // there.
  if (found->claim.focus_item) MoveFocus(context, found->item);
  const int code = found->claim.action;
  if (code == action::kNextItem || code == action::kPreviousItem) {
    Step(context, code == action::kNextItem ? 1 : -1);
  } else if (code == action::kHelp) {
    help_hook_(focus_ ? items_[*focus_]->id() : 0);
  } else if (code == action::kFinished || code == action::kEscaped ||
             (code >= action::kFirstEnding && code <= action::kLastEnding)) {
    return code;
  }
  return std::nullopt;
}

std::optional<Form::Found> Form::ClaimKey(ItemContext& context, int code) {
  if (focus_) {
    if (auto claim = items_[*focus_]->OfferKey(context, code, true)) return Found{*claim, *focus_};
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i == focus_) continue;
    if (auto claim = items_[i]->OfferKey(context, code, false)) return Found{*claim, i};
  }
  return std::nullopt;
}

std::optional<Form::Found> Form::ClaimClick(int x, int y) {
  int column = 0, row = 0;
  if (!window_.ToInterior(x, y, column, row)) return std::nullopt;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (auto claim = items_[i]->OfferClick(column, row)) return Found{*claim, i};
  return std::nullopt;
}

void Form::DrawItems(ItemContext& context) {
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->Draw(context, focus_ == i);
  ShowHint(true);
}

void Form::MoveFocus(ItemContext& context, std::size_t to) {
  if (focus_ == to) return;
  // The old hint is blanked while focus_ still names its item, because ShowHint finds the text
  // through focus_.
  ShowHint(false);
  if (focus_) items_[*focus_]->Draw(context, false);
  focus_ = to;
  items_[to]->Draw(context, true);
  ShowHint(true);
}

void Form::Step(ItemContext& context, int direction) {
  if (!focus_) return;
  std::size_t count = items_.size();
  std::size_t at = *focus_;
  for (std::size_t tries = 0; tries < count; ++tries) {
    // Adding count before taking 1 keeps the unsigned index from wrapping below zero: back from 0
    // among 5 items gives 4.
    at = direction == 1 ? (at + 1) % count : (at + count - 1) % count;
    if (items_[at]->CanFocus()) break;
  }
  MoveFocus(context, at);
}

void Form::ShowHint(bool show) {
  if (!focus_ || !items_[*focus_]->hint()) return;
  const Hint& hint = *items_[*focus_]->hint();
  std::string text = show ? hint.text : std::string(hint.text.size(), ' ');
  window_.WriteInterior(toolkit_.console, hint.column, hint.row, text, window_.colors().body);
}

}  // namespace tot
