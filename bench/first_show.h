// Ends a start-up timing at the first frame: the event loop quits as soon as the first top-level
// window has painted (its children paint in the same flush, before the queued quit runs).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace osv::bench {

class QuitAfterFirstPaint : public QObject {
 public:
  static constexpr int kNeverPainted = 3;

  // "--count-widgets" on the command line: print the window's number of descendant widgets.
  static void Install() {
    auto* quit = new QuitAfterFirstPaint(QCoreApplication::arguments().contains("--count-widgets"));
    quit->setParent(qApp);
    qApp->installEventFilter(quit);
    // A window that never paints must not hang the timing loop.
    QTimer::singleShot(kGiveUpMs, qApp, [] { QCoreApplication::exit(kNeverPainted); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return false;
    done_ = true;
    if (printChildCount_) {
      std::printf("%lld\n", static_cast<long long>(widget->findChildren<QWidget*>().size()));
      std::fflush(stdout);
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
  }

 private:
  explicit QuitAfterFirstPaint(bool printChildCount) : printChildCount_(printChildCount) {}

  static constexpr int kGiveUpMs = 20000;
  bool printChildCount_;
  bool done_ = false;
};

}  // namespace osv::bench
