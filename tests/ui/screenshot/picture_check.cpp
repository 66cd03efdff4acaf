// Compares a window's skin in two screenshots, say of two builds of the editor, at points where
// only a picture is drawn (no caption, box or list lies over them):
//   osv_picture_check [--item-editor] FIRST.png X Y SECOND.png X Y
// with each window's top-left corner on its screenshot; the main window's points unless the item
// editor's are asked for. Exit code 0 when every point is the same colour in both.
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
  const char* where;
};

constexpr Probe kMainProbes[] = {
    {{20, 57}, "banner imgURL(0)"},         {{60, 100}, "banner imgURL(1)"},
    {{20, 140}, "banner imgURL(2)"},        {{60, 225}, "banner imgURL(3)"},
    {{20, 180}, "banner imgURL(4)"},        {{95, 40}, "sheet panel imgURL(5)"},
    {{100, 250}, "sheet panel imgURL(5)"},  {{124, 285}, "bottom strip imgURL(6)"},
    {{430, 280}, "bottom strip imgURL(6)"}, {{484, 20}, "top strip imgURL(7)"},
    {{6, 6}, "top strip imgURL(7)"},        {{359, 160}, "rune panel imgURL(8)"},
    {{525, 40}, "rune panel imgURL(8)"},    {{360, 170}, "party panel imgURL(9)"},
    {{527, 170}, "party panel imgURL(9)"},
};

constexpr Probe kItemEditorProbes[] = {
    {{15, 12}, "title strip Image1(0)"},
    {{300, 30}, "title strip Image1(0)"},
    {{50, 200}, "bar Image1(1)"},
    {{60, 100}, "normal items tab Image1(2)"},
    {{60, 280}, "special items tab Image1(3)"},
    {{136, 45}, "panel Image1(4)"},
    {{515, 345}, "panel Image1(4)"},
    {{336, 345}, "panel Image1(4)"},
};

bool Read(char** argv, QImage& image, QPoint& origin) {
  image.load(QString::fromLocal8Bit(argv[0]));
  origin = QPoint(std::atoi(argv[1]), std::atoi(argv[2]));
  return !image.isNull();
}

}  // namespace

int main(int argc, char** argv) {
  const bool itemEditor = argc > 1 && std::strcmp(argv[1], "--item-editor") == 0;
  if (itemEditor) {
    --argc;
    ++argv;
  }
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s [--item-editor] FIRST.png X Y SECOND.png X Y\n", argv[0]);
    return 2;
  }
  QImage first, second;
  QPoint firstAt, secondAt;
  if (!Read(argv + 1, first, firstAt) || !Read(argv + 4, second, secondAt)) {
    std::fprintf(stderr, "cannot read both screenshots\n");
    return 2;
  }
  int failures = 0;
  for (const Probe& probe : itemEditor ? std::span<const Probe>(kItemEditorProbes)
                                       : std::span<const Probe>(kMainProbes)) {
    const QPoint a = firstAt + probe.at;
    const QPoint b = secondAt + probe.at;
    const bool on = first.rect().contains(a) && second.rect().contains(b);
    const QRgb one = on ? first.pixel(a) & 0xFFFFFF : 0;
    const QRgb two = on ? second.pixel(b) & 0xFFFFFF : 0;
    const bool ok = on && one == two;
    if (!ok) ++failures;
    std::printf("%s (%d, %d) %s: #%06x and #%06x\n", ok ? "ok  " : "FAIL", probe.at.x(),
                probe.at.y(), probe.where, one, two);
  }
  return failures == 0 ? 0 : 1;
}
