#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/dos_error.hpp"

namespace vortelle::platform {

// Why an operation failed: one line a person can read and, when a DOS service failed, the DOS
// error it reported.
struct Error {
  std::string message;
  DosError dos = DosError::None;
};

// A failed DOS service, with the message the runtime reports for it.
inline Error DosFailure(DosError error) { return {DosErrorMessage(error), error}; }

// The outcome of an operation that may fail without ending the show: its value, or the Error
// that says why there is none. Reading a file, parsing an option, opening a window and writing a
// picture report their failures this way; the ways out of a show travel as exceptions.
// Asking a failed result for its value, or a good one for its error, is a programmer error
// (std::bad_variant_access).
template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit both ways, so that a function returns its value or an Error as it is.
  Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : outcome_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(outcome_); }
  const T& value() const& { return std::get<0>(outcome_); }
  T&& value() && { return std::get<0>(std::move(outcome_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, Error> outcome_;
};

// An operation that gives nothing back but may fail. Default-constructed, it succeeded.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const Error& error() const { return error_.value(); }

 private:
  std::optional<Error> error_;
};

}  // namespace vortelle::platform
