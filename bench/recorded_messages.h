// Message boxes that are only counted, so that driving the window never blocks on a modal box.
#pragma once

#include <QString>

#include "ui/shell/messages.h"

namespace osv::bench {

class RecordedMessages : public Messages {
 public:
  MessageAnswer Show(const QString& text, MessageIcon, MessageButtons) override {
    ++count_;
    last_ = text;
    return MessageAnswer::Ok;
  }
  int count() const { return count_; }
  const QString& last() const { return last_; }

 private:
  int count_ = 0;
  QString last_;
};

}  // namespace osv::bench
