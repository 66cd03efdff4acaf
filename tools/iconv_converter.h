// One direction of glibc's iconv, one character at a time: what the code page 936 tables are
// generated from, and what the tests hold them against.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace osv {

class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (IsOpen()) iconv_close(handle_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // False when iconv knows no such conversion.
  bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input (one character) converted, or "" when iconv refuses any of it.
  std::string Convert(std::string_view input) {
    if (!IsOpen()) return {};
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
      return {};
    }
    return std::string(buffer, sizeof buffer - outLeft);
  }

 private:
  iconv_t handle_;
};

}  // namespace osv
