#pragma once
// What the program asks the terminal when it starts, and what it sets back
// at the end from the answers. Pure: the back end writes the questions
// (never waiting for an answer before it draws), hands over the reports the
// key decoder kept apart from the keys, and writes the restore bytes.

#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// The cursor's shape (DECRQSS for DECSCUSR: ESC P $ q SP q ESC \), the
// cursor's colour (OSC 12 ?), the default foreground (OSC 10 ?); then
// whether the terminal knows OSC 112, which gives it its own cursor colour
// back: the cursor colour set to a probe, reset with OSC 112 and asked
// again; then the primary device attributes (ESC [ c). Terminals answer in
// order and nearly every one answers the last, so when its answer is in no
// other is on its way. Sent before the program sets a colour or shape of
// its own, which follows at once.
inline constexpr std::string_view TerminalQuestions =
    "\x1bP$q q\x1b\\"
    "\x1b]12;?\x07"
    "\x1b]10;?\x07"
    "\x1b]12;rgb:01/02/03\x07\x1b]112\x07\x1b]12;?\x07"
    "\x1b[c";

// The cursor colour the program draws with: an orange, light on its black
// cells and unlike every text colour, so a block cursor shows the character
// under it both where the character keeps its own colour (VTE) and where it
// takes the cell's background (xterm). A BEL-ended
// OSC string, which every terminal swallows (urxvt prints the \ of an
// ESC \ ending after an OSC it does not know).
inline constexpr std::string_view ProgramCursorColour = "\x1b]12;rgb:ff/aa/00\x07";

// For a terminal that draws its cursor in the default foreground and knows
// no cursor colour (mlterm): that foreground made the cursor's orange, so
// the underline shows on the black screen. Every cell the program draws has colours of its
// own, so only the cursor changes.
inline constexpr std::string_view ProgramForeground = "\x1b]10;rgb:ff/aa/00\x07";

class TerminalAnswers {
 public:
  // One report of the key decoder; one that answers nothing asked is ignored.
  void take(std::string_view report);
  // The device attributes came: every answer there will be is in.
  bool complete() const { return complete_; }
  // The DECSCUSR number of the cursor's shape at start, if told (0 to 6).
  std::optional<int> cursorStyle() const { return cursorStyle_; }
  // The cursor's colour at start as the terminal wrote it (rgb:rrrr/gggg/bbbb).
  const std::optional<std::string>& cursorColour() const { return cursorColour_; }
  // OSC 112 gave the terminal's colour back (the answer after it is the
  // first one), or nothing was told: the end resets the colour with OSC 112,
  // which also keeps a colour that follows the text's (xterm, alacritty).
  // Otherwise (st) the end sets the colour told.
  bool resetsCursorColour() const { return !cursorColour_ || !colourAfterReset_ || colourAfterReset_ == cursorColour_; }
  // The default foreground at start as the terminal wrote it.
  const std::optional<std::string>& foreground() const { return foreground_; }
  // Every answer is in, the cursor colour was not told and the foreground
  // was: the cursor is lit with ProgramForeground, and the foreground is set
  // back at the end.
  bool cursorByForeground() const { return complete_ && !cursorColour_ && foreground_; }
  // What starts every stretch of writing to the terminal: the cursor colour,
  // and the foreground where it lights the cursor.
  std::string enterBytes() const;

  // Puts the terminal back: the foreground as it was where it was changed,
  // the cursor colour (its own with OSC 112 where that works or nothing was
  // told, else as told), G0 to ASCII, the default colours, the
  // cursor's shape (as it was, else the terminal's default with
  // ESC [ 0 SP q), the cursor shown.
  std::string restoreBytes() const;

 private:
  std::optional<int> cursorStyle_;
  std::optional<std::string> cursorColour_;
  std::optional<std::string> colourAfterReset_;
  std::optional<std::string> foreground_;
  bool complete_ = false;
};

}  // namespace hiscat
