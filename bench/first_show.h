// Ends a start-up timing at the first frame: the event loop quits as soon as the first top-level
// window has painted (its children paint in the same flush, before the queued quit runs).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace osv::bench {

struct FirstShowOptions {
  bool printChildCount = false;
  bool printTexts = false;
  QString grabFile;
};

class QuitAfterFirstPaint : public QObject {
 public:
  static constexpr int kNeverPainted = 3;
  static constexpr int kNotGrabbed = 4;

  // Takes the hook's own options out of the command line, before the program reads it (the
  // editor reads its first argument as a folder or save to list), and keeps them for Install:
  // "--count-widgets": print the window's number of descendant widgets;
  // "--list-texts": print each descendant label that shows text, as "font<TAB>text" lines;
  // "--grab-frame FILE": save the first frame as the screen shows it (a PNG) before quitting.
  // Returns the number of arguments left.
  static int TakeOptions(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
      const QByteArray argument(argv[i]);
      if (argument == "--count-widgets") {
        options_.printChildCount = true;
      } else if (argument == "--list-texts") {
        options_.printTexts = true;
      } else if (argument == "--grab-frame" && i + 1 < argc) {
        options_.grabFile = QString::fromLocal8Bit(argv[++i]);
      } else {
        argv[kept++] = argv[i];
      }
    }
    argv[kept] = nullptr;
    return kept;
  }

  static void Install() {
    auto* quit = new QuitAfterFirstPaint;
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
    if (options_.printChildCount) {
      std::printf("%lld\n", static_cast<long long>(widget->findChildren<QWidget*>().size()));
      std::fflush(stdout);
    }
    if (options_.printTexts) {
      for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        std::printf("%s\t%s\n", qPrintable(label->font().toString()), qPrintable(label->text()));
      }
      std::fflush(stdout);
    }
    // Queued, so that the frame has reached the screen when it is grabbed.
    QMetaObject::invokeMethod(
        qApp,
        [widget, file = options_.grabFile] {
          if (!file.isEmpty() && !widget->screen()->grabWindow(widget->winId()).save(file)) {
            QCoreApplication::exit(kNotGrabbed);
            return;
          }
          QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  static constexpr int kGiveUpMs = 20000;
  static inline FirstShowOptions options_;
  bool done_ = false;
};

}  // namespace osv::bench
