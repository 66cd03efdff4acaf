// What the fuzz targets share. A broken property prints its name and the input's decisive values,
// then aborts, so that libFuzzer keeps the input and the report says what went wrong. The checks
// stay on in optimised builds, unlike assert().
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "savefile/conversions.h"

namespace osv::fuzz {

[[noreturn]] inline void Broken(std::string_view property, const std::string& detail = {}) {
  std::fprintf(stderr, "\nproperty broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
  std::abort();
}

// Bytes as "41 42 00".
inline std::string Hex(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

// The value a call returned, or the number of the Failure it threw. Any other exception is left
// to escape: it ends the run as a crash, which it is.
template <typename T>
struct Outcome {
  std::optional<T> value;
  int failure = 0;
};

template <typename Call>
auto Attempt(Call&& call) -> Outcome<decltype(call())> {
  try {
    return {std::forward<Call>(call)(), 0};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.number()};
  }
}

}  // namespace osv::fuzz

// A macro, so that the detail text is only built for a broken property: most checks run in loops.
#define OSV_REQUIRE(holds, property, detail)             \
  do {                                                   \
    if (!(holds)) ::osv::fuzz::Broken(property, detail); \
  } while (false)
