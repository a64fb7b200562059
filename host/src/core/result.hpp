#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace helmark {

// Why an operation failed, in words fit for a log line or the page. A
// Result is made from it: `return Failure("no origin");`.
struct Failure {
  explicit Failure(std::string text) : error(std::move(text)) {}
  std::string error;
};

// Thrown when a Result is read for the side it does not have: a bug in the
// caller, never an outcome of input.
class BadResultAccess : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The one shape of every outcome that can fail: a value, or the text of why
// there is none. Each side can be read only when it is there. Our own type
// rather than std::expected: the fuzz targets build with clang 14, whose
// standard library has none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & {
    check(true);
    return *std::get_if<0>(&state_);
  }
  const T& value() const& {
    check(true);
    return *std::get_if<0>(&state_);
  }
  T&& value() && {
    check(true);
    return std::move(*std::get_if<0>(&state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const {
    check(false);
    return *std::get_if<1>(&state_);
  }

 private:
  void check(bool wantValue) const {
    if (has_value() != wantValue) {
      throw BadResultAccess(wantValue ? "the value of a failure was read" : "the error of a success was read");
    }
  }

  std::variant<T, std::string> state_;
};

// An outcome with nothing to give on success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.error)) {}

  bool has_value() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return has_value(); }

  const std::string& error() const {
    if (!error_) throw BadResultAccess("the error of a success was read");
    return *error_;
  }

 private:
  std::optional<std::string> error_;
};

}  // namespace helmark
