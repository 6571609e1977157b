#pragma once
// The program's numbered failures. A failure is thrown as a Failure and caught
// only by the run's failure trap, or inside readField for a typed answer.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // With what only the raising place knows, in plain words (the system's
  // reason an open was refused, say); the failure report shows it.
  Failure(FailureNumber number, std::string detail)
      : number_(number), detail_(std::make_shared<const std::string>(std::move(detail))) {}
  FailureNumber number() const { return number_; }
  // Empty when the raising place added nothing.
  std::string_view detail() const { return detail_ ? std::string_view(*detail_) : std::string_view(); }
  const char* what() const noexcept override;

 private:
  FailureNumber number_;
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::string> detail_;
};

[[noreturn]] void raiseFailure(FailureNumber number);
[[noreturn]] void raiseFailure(FailureNumber number, std::string detail);

// The process's exit statuses.
enum ExitStatus : int {
  ExitEnded = 0,           // the help screen, the closing screen, the break key, the end of input
  ExitRefused = 1,         // a usage error, or the terminal is too small
  ExitFailed = 2,          // the failure trap
  ExitInternalFault = 70,  // a fault of the program itself
};

// Not a failure: the process is to end now with this status, after the
// terminal has been brought up to date and restored; then errorLines go to
// standard error, one a line. Thrown by endProgram, the break key and the
// end of keyboard input; caught only in main.
struct ProgramExit {
  int status = ExitEnded;
  std::vector<std::string> errorLines;
};

}  // namespace hiscat
