// Linked with the program's own ui/osvedit.cpp, so that Valgrind starts exactly what a player
// starts. The hook quits the event loop once the first top-level window has painted, giving the
// clean exit that a leak report needs; the program itself has no way to quit on its own.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Under Valgrind the window takes some hundred times longer (seconds instead of 70 ms); one that
// has not painted after minutes never will.
constexpr int kGiveUpMilliseconds = 180'000;
constexpr int kNeverPainted = 3;

class QuitAfterFirstPaint : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!quitting_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      quitting_ = true;
      // Queued, so that the paint in progress finishes first.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    }
    return false;
  }

 private:
  bool quitting_ = false;
};

void InstallQuitHook() {
  qApp->installEventFilter(new QuitAfterFirstPaint(qApp));
  QTimer::singleShot(kGiveUpMilliseconds, qApp, [] {
    std::fputs("osv_start_quit: no window painted; giving up\n", stderr);
    QCoreApplication::exit(kNeverPainted);
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallQuitHook)
