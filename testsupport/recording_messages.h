// A Messages that records every message instead of showing it, and answers from a script: the
// window tests read what was shown, the benchmarks drive the windows without a modal box.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "ui/shell/messages.h"

namespace osv::test {

class RecordingMessages : public Messages {
 public:
  struct Shown {
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
  };

  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override {
    shown.push_back({text, icon, buttons});
    if (answers.empty()) return MessageAnswer::Ok;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QString last() const { return shown.empty() ? QString() : shown.back().text; }
  // The icon and the buttons of the last message; nothing when none was shown, so that a test
  // expecting one fails instead of reading past the end.
  std::optional<MessageIcon> lastIcon() const {
    return shown.empty() ? std::nullopt : std::optional(shown.back().icon);
  }
  std::optional<MessageButtons> lastButtons() const {
    return shown.empty() ? std::nullopt : std::optional(shown.back().buttons);
  }

  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;  // Ok once they run out
};

}  // namespace osv::test
