// osvtool's output and input without the C++ standard streams: linking them in makes every run
// set up their locales and eight stream objects, which cost a short command more than its work.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace osv::cli {

// Text handed on through a buffer. A failed hand-over is remembered and reported by Flush, so
// that a report that never arrived (a full disk behind a redirection) is no success.
class TextOutput {
 public:
  // `bufferSize` 0 hands every piece on at once; `tied` is flushed before this hands anything
  // on, so that its text and this one's arrive in the order they were written.
  explicit TextOutput(std::size_t bufferSize, TextOutput* tied = nullptr);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  virtual ~TextOutput() = default;

  void Write(std::string_view text);
  // Hands on what the buffer holds; false when this or any earlier hand-over failed.
  bool Flush();

  TextOutput& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  TextOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  TextOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // A byte is a number or a character only by choice: say which at the call.
  TextOutput& operator<<(signed char) = delete;
  TextOutput& operator<<(unsigned char) = delete;
  template <std::integral Number>
  requires(!std::is_same_v<Number, char> && !std::is_same_v<Number, bool>) TextOutput& operator<<(
      Number value) {
    char digits[24];
    return *this << std::string_view(digits,
                                     std::to_chars(digits, digits + sizeof digits, value).ptr);
  }

 protected:
  // Hands `text` on whole; false when it could not.
  virtual bool Deliver(std::string_view text) = 0;

 private:
  void HandOn(std::string_view text);

  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t used_ = 0;
  TextOutput* tied_;
  bool failed_ = false;
};

// Text kept in memory: the tests', and the Windows program's, which converts it when it ends.
class StringOut final : public TextOutput {
 public:
  StringOut() : TextOutput(0) {}
  const std::string& str() const { return text_; }

 private:
  bool Deliver(std::string_view text) override {
    text_ += text;
    return true;
  }
  std::string text_;
};

// Text written to an open file descriptor (standard output, say) as it is, no stream between;
// what is left in the buffer is written when it goes.
class FileOut final : public TextOutput {
 public:
  FileOut(int descriptor, std::size_t bufferSize, TextOutput* tied = nullptr)
      : TextOutput(bufferSize, tied), descriptor_(descriptor) {}
  ~FileOut() override { Flush(); }

 private:
  bool Deliver(std::string_view text) override;

  int descriptor_;
};

// Everything `file` holds from where it stands, as bytes; nothing when it cannot be read.
std::optional<std::string> ReadAll(std::FILE* file);

// Standard input, read whole only when a command asks for it.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual std::optional<std::string> ReadAll() = 0;
};

class StringIn final : public TextInput {
 public:
  explicit StringIn(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> ReadAll() override { return text_; }

 private:
  std::string text_;
};

class FileIn final : public TextInput {
 public:
  explicit FileIn(std::FILE* file) : file_(file) {}
  std::optional<std::string> ReadAll() override { return cli::ReadAll(file_); }

 private:
  std::FILE* file_;
};

}  // namespace osv::cli
