#pragma once
// Descriptors 0, 1 and 2 as the program expects to find them.

namespace hiscat {

// Opens each of standard input, output and error that is closed on
// /dev/null, before anything else is opened: otherwise the next descriptor
// opened (the signal pipe, a data file) would take its number and be read as
// the keyboard or written as the screen. A closed input then reads as the
// end of keyboard input; output to a closed output or error is lost. False
// when one is closed and /dev/null cannot be opened in its place.
bool openClosedStandardDescriptors();

}  // namespace hiscat
