// Ends a start-up timing at the first frame: the event loop quits as soon as the first top-level
// window has painted (its children paint in the same flush, before the queued quit runs).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <utility>

namespace osv::bench {

class QuitAfterFirstPaint : public QObject {
 public:
  static constexpr int kNeverPainted = 3;
  static constexpr int kNotGrabbed = 4;

  // "--count-widgets" on the command line: print the window's number of descendant widgets;
  // "--list-texts": print each descendant label that shows text, as "font<TAB>text" lines;
  // "--grab-frame FILE": save the first frame as the screen shows it (a PNG) before quitting.
  static void Install() {
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype grab = arguments.indexOf("--grab-frame");
    auto* quit = new QuitAfterFirstPaint(arguments.contains("--count-widgets"),
                                         arguments.contains("--list-texts"),
                                         grab > 0 ? arguments.value(grab + 1) : QString());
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
    if (printTexts_) {
      for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        std::printf("%s\t%s\n", qPrintable(label->font().toString()), qPrintable(label->text()));
      }
      std::fflush(stdout);
    }
    // Queued, so that the frame has reached the screen when it is grabbed.
    QMetaObject::invokeMethod(
        qApp,
        [widget, file = grabFile_] {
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
  QuitAfterFirstPaint(bool printChildCount, bool printTexts, QString grabFile)
      : printChildCount_(printChildCount), printTexts_(printTexts), grabFile_(std::move(grabFile)) {}

  static constexpr int kGiveUpMs = 20000;
  bool printChildCount_;
  bool printTexts_;
  QString grabFile_;
  bool done_ = false;
};

}  // namespace osv::bench
