#pragma once
// What every fuzz target asserts, and how it stops on a broken rule: the
// message names the rule, then abort() lets libFuzzer keep the input.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "base/failure.hpp"

namespace hiscat::fuzz {

[[noreturn]] inline void broken(const char* rule) {
  std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
  std::abort();
}

inline void require(bool holds, const char* rule) {
  if (!holds) broken(rule);
}

// The numbers of the failure table; nothing else may ever be raised.
inline bool inFailureTable(FailureNumber number) {
  switch (number) {
    case FailureNumber::IllegalFunctionCall:
    case FailureNumber::Overflow:
    case FailureNumber::OutOfMemory:
    case FailureNumber::SubscriptOutOfRange:
    case FailureNumber::DivisionByZero:
    case FailureNumber::TypeMismatch:
    case FailureNumber::StringTooLong:
    case FailureNumber::FileNotFound:
    case FailureNumber::InputPastEndOfFile: return true;
  }
  return false;
}

inline bool oneOf(FailureNumber number, std::initializer_list<FailureNumber> allowed) {
  for (FailureNumber a : allowed) {
    if (a == number) return true;
  }
  return false;
}

}  // namespace hiscat::fuzz
