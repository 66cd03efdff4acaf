// Message boxes of both windows. Windows show their messages through this interface so that
// tests can record them instead of blocking on a modal box.
#pragma once

#include <QString>

class QWidget;

namespace osv {

enum class MessageIcon { Information, Warning, Critical };
// OkCancelDefaultCancel: Return answers Cancel, for a question whose OK may lose something.
enum class MessageButtons { Ok, OkCancel, OkCancelDefaultCancel };
enum class MessageAnswer { Ok, Cancel };

class Messages {
 public:
  virtual ~Messages() = default;
  virtual MessageAnswer Show(const QString& text, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok) = 0;
};

// Real message boxes, captioned with the application title, over the window that is showing
// (the parent given here while no modal window runs).
class QtMessages : public Messages {
 public:
  explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override;

 private:
  QWidget* parent_;
};

// The application title as the build sets it.
QString AppTitle();

// The width a message box needs so that the window manager shows `title` whole.
int MessageBoxMinimumWidth(const QString& title);

}  // namespace osv
