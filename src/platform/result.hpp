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

// The outcome of an operation that may fail without ending the show: its value, or the error
// that says why there is none. Reading a file, parsing an option, opening a window and writing a
// picture report their failures this way; the ways out of a show travel as exceptions.
// The error is an Error unless a layer needs more (the command line's also carries the exit
// code). Asking a failed result for its value, or a good one for its error, is a programmer
// error (std::bad_variant_access).
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  // Implicit both ways, so that a function returns its value or its error as it is.
  Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : outcome_(std::in_place_index<1>, std::move(error)) {}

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

  const E& error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, E> outcome_;
};

// An operation that gives nothing back but may fail. Default-constructed, it succeeded.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const E& error() const { return error_.value(); }

 private:
  std::optional<E> error_;
};

}  // namespace vortelle::platform

// Passing a failure on, as a caller that cannot handle it does: VORTELLE_TRY(expr) evaluates
// `expr`, a Result, and when it failed returns its error from the enclosing function, which
// returns a Result with the same error type. VORTELLE_TRY_ASSIGN(declaration, expr) does the
// same and otherwise moves the value into the declaration that follows in the same scope:
//
//   VORTELLE_TRY(CheckOutputTarget(file));
//   VORTELLE_TRY_ASSIGN(std::string name, FindShowName(options));
#define VORTELLE_TRY(expr)                                          \
  do {                                                              \
    auto&& vortelle_try_result_ = (expr);                           \
    if (!vortelle_try_result_) return vortelle_try_result_.error(); \
  } while (false)

#define VORTELLE_TRY_CONCAT_INNER_(a, b) a##b
#define VORTELLE_TRY_CONCAT_(a, b) VORTELLE_TRY_CONCAT_INNER_(a, b)
#define VORTELLE_TRY_ASSIGN(declaration, expr) \
  VORTELLE_TRY_ASSIGN_IMPL_(VORTELLE_TRY_CONCAT_(vortelle_try_result_, __LINE__), declaration, expr)
#define VORTELLE_TRY_ASSIGN_IMPL_(result, declaration, expr) \
  auto&& result = (expr);                                    \
  if (!result) return result.error();                        \
  declaration = std::move(*result)
