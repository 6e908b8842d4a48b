#pragma once
// The one way the core reports that an operation failed: a Result<T> holds either the value or
// a failure message (in the words the operator reads, where the operator gets to see it), and
// Status (Result<void>) does the same for operations without a value.
//
//   Result<std::string> bytes = readFileBytes(file);
//   if (!bytes) return Failure{bytes.error()};
//   use(*bytes);
//
// std::optional stays for "there may be no value" without a failure (a lookup, a number that
// does not parse). A handler that has told the operator already answers with a plain bool
// (whether it did what was asked). Exceptions are left to the standard library and the adapters
// behind the ports; the handlers catch those at their boundary.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace inc {

// What went wrong, as one message.
struct Failure {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The failure message; empty for a success.
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(state_).message;
  }

 private:
  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;                                                               // success
  Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // The failure message; empty for a success.
  const std::string& error() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

using Status = Result<void>;

}  // namespace inc
