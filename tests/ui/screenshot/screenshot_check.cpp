// Compares two screenshots of the root window, one before one of the editor's windows appeared
// and one after, at points of the window's design:
//   osv_screenshot_check BEFORE.png AFTER.png WINDOW_X WINDOW_Y [--quiet] [--item-editor]
// (the main window unless the item editor is named). Exit code 0 when the window is painted
// inside its outline and the desktop shows outside it.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

struct Probe {
  QPoint at;  // in window coordinates
  bool inside;
  const char* where;
};

constexpr Probe kMainProbes[] = {
    {{95, 40}, true, "sheet panel imgURL(5)"},
    {{20, 57}, true, "banner imgURL(0)"},
    {{20, 180}, true, "banner imgURL(4)"},
    {{359, 160}, true, "rune panel imgURL(8)"},
    {{200, 10}, true, "top strip imgURL(7)"},
    {{430, 280}, true, "bottom strip imgURL(6)"},
    {{0, 0}, false, "corner"},
    {{50, 30}, false, "between the top strip and imgURL(0)"},
    {{50, 78}, false, "between imgURL(0) and imgURL(1)"},
    {{354, 100}, false, "between imgURL(5) and imgURL(8)"},
    {{11, 100}, false, "left of imgURL(1)"},
    {{536, 296}, false, "far corner"},
};

constexpr Probe kItemEditorProbes[] = {
    {{15, 12}, true, "title strip Image1(0)"},
    {{50, 200}, true, "bar Image1(1)"},
    {{60, 100}, true, "normal items tab Image1(2)"},
    {{136, 45}, true, "panel Image1(4)"},
    {{0, 0}, false, "corner"},
    {{5, 100}, false, "left of Image1(1)"},
    {{100, 60}, false, "between Image1(1) and Image1(4)"},
    {{100, 200}, false, "between Image1(2) and Image1(3)"},
    {{525, 200}, false, "right of Image1(4)"},
    {{530, 360}, false, "far corner"},
};

QString Describe(QRgb pixel) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s BEFORE.png AFTER.png WINDOW_X WINDOW_Y [--quiet] [--item-editor]\n",
                 argv[0]);
    return 2;
  }
  const QImage before(QString::fromLocal8Bit(argv[1]));
  const QImage after(QString::fromLocal8Bit(argv[2]));
  const QPoint origin(std::atoi(argv[3]), std::atoi(argv[4]));
  bool quiet = false;
  bool itemEditor = false;
  for (int i = 5; i < argc; ++i) {
    quiet = quiet || std::strcmp(argv[i], "--quiet") == 0;
    itemEditor = itemEditor || std::strcmp(argv[i], "--item-editor") == 0;
  }
  if (before.isNull() || after.isNull() || before.size() != after.size()) {
    std::fprintf(stderr, "cannot read two screenshots of one size\n");
    return 2;
  }

  int failures = 0;
  for (const Probe& probe : itemEditor ? std::span<const Probe>(kItemEditorProbes)
                                       : std::span<const Probe>(kMainProbes)) {
    const QPoint at = origin + probe.at;
    if (!after.rect().contains(at)) {
      std::fprintf(stderr, "(%d, %d) %s is off the screen\n", probe.at.x(), probe.at.y(),
                   probe.where);
      ++failures;
      continue;
    }
    const QRgb desktop = before.pixel(at);
    const QRgb shown = after.pixel(at);
    // Black is what X shows for a window that draws nothing, so it never counts as painted.
    const bool ok = probe.inside ? shown != desktop && (shown & 0xFFFFFF) != 0 : shown == desktop;
    if (!ok) ++failures;
    if (!ok || !quiet) {
      std::printf("%s (%d, %d) %s: %s, desktop %s, expected %s\n", ok ? "ok  " : "FAIL",
                  probe.at.x(), probe.at.y(), probe.where, qPrintable(Describe(shown)),
                  qPrintable(Describe(desktop)), probe.inside ? "the window" : "the desktop");
    }
  }
  return failures == 0 ? 0 : 1;
}
