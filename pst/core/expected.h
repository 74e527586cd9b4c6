// A value or the ParseError that explains why there is none. Readers return it instead of throwing;
// [[nodiscard]] makes a dropped failure a compile error under -Werror.
#pragma once

#include <cstdlib>
#include <utility>
#include <variant>

#include "pst/core/parse_error.h"

namespace velmarq::pst {

template <class T>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(ParseError error) : state_(std::in_place_index<1>, error) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Asking for the value of a failure is a programming error, never a property of the input.
    T& value() & { return *checked(); }
    const T& value() const& { return *checked(); }
    T&& value() && { return std::move(*checked()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return checked(); }
    const T* operator->() const { return checked(); }

    T value_or(T fallback) const { return has_value() ? std::get<0>(state_) : fallback; }

    const ParseError& error() const {
        if (has_value())
            std::abort();
        return std::get<1>(state_);
    }

  private:
    T* checked() {
        if (!has_value())
            std::abort();
        return &std::get<0>(state_);
    }
    const T* checked() const {
        if (!has_value())
            std::abort();
        return &std::get<0>(state_);
    }

    std::variant<T, ParseError> state_;
};

// Success without a value, or the failure.
template <>
class [[nodiscard]] Expected<void> {
  public:
    Expected() = default;
    Expected(ParseError error) : error_(error), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const ParseError& error() const {
        if (!failed_)
            std::abort();
        return error_;
    }

  private:
    ParseError error_{};
    bool failed_ = false;
};

}  // namespace velmarq::pst
