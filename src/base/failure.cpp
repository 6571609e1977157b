/*
 * Maps failure numbers to their fixed messages and throws them as Failure exceptions, with or
 * without a detail.
 */
#include "base/failure.hpp"

#include <utility>

namespace hiscat {

std::string_view failureMessage(FailureNumber number) {
  switch (number) {
    case FailureNumber::IllegalFunctionCall: return "Illegal function call";
    case FailureNumber::Overflow: return "Overflow";
    case FailureNumber::OutOfMemory: return "Out of memory";
    case FailureNumber::SubscriptOutOfRange: return "Subscript out of range";
    case FailureNumber::DivisionByZero: return "Division by zero";
    case FailureNumber::TypeMismatch: return "Type mismatch";
    case FailureNumber::StringTooLong: return "String too long";
    case FailureNumber::FileNotFound: return "File not found";
    case FailureNumber::InputPastEndOfFile: return "Input past end of file";
  }
  // Reached only by a value that is no enumerator, since the switch names each one.
  return "Unprintable error";
}

// data() works as a C string only because each message is a literal, ending in a zero byte.
const char* Failure::what() const noexcept { return failureMessage(number_).data(); }

void raiseFailure(FailureNumber number) { throw Failure(number); }

void raiseFailure(FailureNumber number, std::string detail) { throw Failure(number, std::move(detail)); }

}  // namespace hiscat
