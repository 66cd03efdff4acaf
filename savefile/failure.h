// The one failure type of the core: a number that says what kind of failure it is, and the
// description text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace osv {

// A failure with the number and the description text the user is shown.
class Failure : public std::runtime_error {
 public:
  static constexpr int kOverflow = 6;
  static constexpr int kNotANumber = 13;
  static constexpr int kFileError = 75;

  Failure(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}

  static Failure Overflow() { return Failure(kOverflow, "溢出"); }
  static Failure NotANumber() { return Failure(kNotANumber, "类型不匹配"); }

  int number() const { return number_; }
  std::string description() const { return what(); }

 private:
  int number_;
};

}  // namespace osv
