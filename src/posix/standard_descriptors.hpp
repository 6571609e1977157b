#pragma once
// Descriptors 0, 1 and 2 as the program expects to find them, and whole
// writes to them.

#include <string_view>

namespace hiscat {

// Opens each of standard input, output and error that is closed on
// /dev/null, before anything else is opened: otherwise the next descriptor
// opened (the signal pipe, a data file) would take its number and be read as
// the keyboard or written as the screen. A closed input then reads as the
// end of keyboard input; output to a closed output or error is lost. False
// when one is closed and /dev/null cannot be opened in its place.
bool openClosedStandardDescriptors();

// Whether the descriptor is a terminal.
bool isTerminal(int fd);

// Writes every byte, again after a signal or a short write: 0, or the
// error of the write that failed (no buffer lies between, so none is lost).
int writeAll(int fd, std::string_view bytes);

}  // namespace hiscat
