#pragma once
// The program's numbered failures. A failure is thrown as a Failure and caught
// only by the run's failure trap, or inside readField for a typed answer.

#include <exception>
#include <string_view>

namespace hiscat {

enum class FailureNumber : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
  StringTooLong = 15,
  FileNotFound = 53,
  InputPastEndOfFile = 62,
};

// The fixed message of a failure number ("Overflow", "Type mismatch", ...).
std::string_view failureMessage(FailureNumber number);

class Failure : public std::exception {
 public:
  explicit Failure(FailureNumber number) : number_(number) {}
  FailureNumber number() const { return number_; }
  const char* what() const noexcept override;

 private:
  FailureNumber number_;
};

[[noreturn]] void raiseFailure(FailureNumber number);

// Not a failure: the process is to end now with this status, after the
// terminal has been brought up to date and restored. Thrown by endProgram,
// the break key and the end of keyboard input; caught only in main.
struct ProgramExit {
  int status = 0;
};

}  // namespace hiscat
