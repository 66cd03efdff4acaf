// Ends a start-up timing at the first frame: the event loop quits as soon as the first top-level
// window has painted (its children paint in the same flush, before the queued quit runs).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace osv::bench {

class QuitAfterFirstPaint : public QObject {
 public:
  static constexpr int kNeverPainted = 3;

  // OSV_FIRST_SHOW_PRINT=widgets: print the window's number of descendant widgets; =texts: print
  // each descendant label that shows text, as "font<TAB>text" lines. (Not on the command line:
  // the editor takes its one argument for a save folder.)
  static void Install() {
    const QString print = qEnvironmentVariable("OSV_FIRST_SHOW_PRINT");
    auto* quit = new QuitAfterFirstPaint(print == "widgets", print == "texts");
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
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
  }

 private:
  QuitAfterFirstPaint(bool printChildCount, bool printTexts)
      : printChildCount_(printChildCount), printTexts_(printTexts) {}

  static constexpr int kGiveUpMs = 20000;
  bool printChildCount_;
  bool printTexts_;
  bool done_ = false;
};

}  // namespace osv::bench
