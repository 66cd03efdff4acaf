/*
 * Collects text in a buffer and passes it to Deliver when the next piece does not fit or Flush is
 * called. A piece that does not fit and is at least as large as the buffer goes straight on, after
 * the older text, which keeps the order.
 */
#include "cli/text_io.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace osv::cli {

TextOutput::TextOutput(std::size_t bufferSize, TextOutput* tied) : size_(bufferSize), tied_(tied) {}

void TextOutput::Write(std::string_view text) {
  // With size 8 and 5 used, 4 more bytes do not fit in the 3 left: the 5 go out first and the 4
  // are then buffered.
  if (text.size() > size_ - used_) {
    Flush();
    if (text.size() >= size_) {
      HandOn(text);
      return;
    }
  }
  if (text.empty()) return;
  // Made for the first piece it holds, so that what a run allocates before it prints lies
  // together instead of behind a buffer it barely fills.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(size_);
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

bool TextOutput::Flush() {
  HandOn({buffer_.get(), used_});
  used_ = 0;
  return !failed_;
}

void TextOutput::HandOn(std::string_view text) {
  if (tied_) tied_->Flush();
  if (!text.empty() && !Deliver(text)) failed_ = true;
}

bool FileOut::Deliver(std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const int written = _write(descriptor_, text.data(), static_cast<unsigned>(text.size()));
#else
    const ssize_t written = ::write(descriptor_, text.data(), text.size());
#endif
    // An interrupted write is tried again as it was; a short write goes on with the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::optional<std::string> ReadAll(std::FILE* file) {
  std::string text;
  char chunk[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  if (std::ferror(file)) return std::nullopt;
  return text;
}

}  // namespace osv::cli
