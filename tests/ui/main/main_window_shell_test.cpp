// The main window's skin and shell: its outline, pictures, title bar, links, drop-down reach,
// minimise and close, on the real window.
#include <gtest/gtest.h>

#include "combo_probe.h"
#include "source_pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <set>
#include <vector>

#include "testsupport/gtest_support.h"
#include "testsupport/recording_messages.h"
#include "ui/main/frm_main.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/label_button.h"
#include "ui/shell/window_shell.h"

namespace osv::test {
namespace {

namespace fs = std::filesystem;

// The main window with its drag counted instead of run: no offscreen window can be moved.
class CountingDrags : public frmMain {
 public:
  using frmMain::frmMain;
  // Goes up by one for each StartDrag call. Tests that send several presses to one window set it
  // back to 0 in between.
  int drags = 0;

 protected:
  // Reached from the window's own handling of a press on lbMe, so the count tells whether that
  // press was taken as a drag. The base version is not called, which means nothing asks the
  // platform to move the window.
  void StartDrag() override { ++drags; }
};

// One kind of mouse press, used both for the pictures and for the title bar. `button` is the one
// that caused the event, `held` the full set that is down once it has happened, so `held` has to
// include `button`.
struct Press {
  const char* name;
  Qt::MouseButton button;
  Qt::MouseButtons held;  // after the press
  // True where the left button is the sole one down. The tests expect a link or a drag in these
  // rows and no reaction in the others.
  bool plainLeft;
};

// The last two rows hold the same pair of buttons and differ in which came second. A handler that
// looked at `button` alone would accept the fourth row, and one that tested whether left is among
// the held buttons would accept the fifth.
const Press kPresses[] = {
    {"left", Qt::LeftButton, Qt::LeftButton, true},
    {"right", Qt::RightButton, Qt::RightButton, false},
    {"middle", Qt::MiddleButton, Qt::MiddleButton, false},
    {"left while right is held", Qt::LeftButton, Qt::LeftButton | Qt::RightButton, false},
    {"right while left is held", Qt::RightButton, Qt::LeftButton | Qt::RightButton, false},
};

// Builds the event by hand because the rows need a held set that differs from the button causing
// the event. It goes straight to `widget`, at its centre, and is handled before sendEvent returns,
// so callers can check the result on the next line.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Collects paths, subfolders included, and no file contents. Comparing two results shows entries
// that were added or removed; a changed file has to be compared by its bytes.
std::set<fs::path> FolderContents(const fs::path& folder) {
  std::set<fs::path> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) contents.insert(entry.path());
  return contents;
}

// Owns what a window needs and catches the links it opens, so no test starts a browser. The link
// opener is shared by the whole program, which is why it is put back after each test.
class MainWindowShellTest : public ::testing::Test {
 protected:
  MainWindowShellTest() {
    // The opener captures `this` and writes to `opened`, so it must not stay installed longer than
    // the fixture lives. SetLinkOpener hands back the one it replaces, kept for the destructor.
    previousOpener_ = SetLinkOpener([this](const QUrl& url) { opened.push_back(url); });
  }
  ~MainWindowShellTest() override {
    SetLinkOpener(previousOpener_);
    // Destroyed by hand while the other members still exist. Left to the member order, `opened`
    // would go before the window, since it is declared after it.
    window.reset();
  }

  // A second call builds the new window before the old one is destroyed, and references from the
  // first call then dangle.
  CountingDrags& Open() {
    window = std::make_unique<CountingDrags>(messages, saves, folder.saveDir());
    window->show();
    return *window;
  }

  ProgramFolder folder;
  RecordingMessages messages;
  SaveRun saves;
  // Declared after `folder`, `messages` and `saves`, which its constructor is given.
  std::unique_ptr<CountingDrags> window;
  // Addresses in the order they were opened. Tests clear it, or check that it is empty, before the
  // action they measure.
  std::vector<QUrl> opened;

 private:
  LinkOpener previousOpener_;
};

// ---------------------------------------------------------------------------------------------
// Window and outline

TEST_F(MainWindowShellTest, IsAFramelessWindowWithTheProgramsTitleAndIcon) {
  frmMain& w = Open();
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(w.size(), QSize(537, 297));
  // Equal limits are what keep the window at one size; the size check above would also pass for a
  // window that can be resized.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8(settings::kAppTitle));
  const QList<QSize> iconSizes = w.windowIcon().availableSizes();
  EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
  EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(192, 64, 0));
}

TEST_F(MainWindowShellTest, BuildingItLeavesTheApplicationFontAsItWas) {
  // The window borrows the application font while it builds; dialogs opened later must still
  // get the one that was there before.
  const QFont before = QApplication::font();
  const frmMain& w = Open();
  EXPECT_EQ(QApplication::font(), before);
  // Shows that the window does have a font of its own. Without this, the check above would pass
  // even if no font had ever been borrowed.
  EXPECT_NE(w.font(), before);
  QWidget later;
  EXPECT_EQ(later.font(), before);
}

TEST_F(MainWindowShellTest, OutlineLetsTheDesktopShowBetweenThePictures) {
  const frmMain& w = Open();
  const QRegion outline = w.mask();
  // Points chosen on both sides of picture edges. imgURL(9) starts at column 357 and is 175 wide,
  // so 531 is its last column and 532 is outside. The panel imgURL(5) ends at column 351 and
  // imgURL(8) starts at 357, so 354 falls in the gap.
  const struct {
    QPoint pixel;
    bool inside;
    const char* where;
  } pixels[] = {
      {{0, 0}, false, "corner"},
      {{50, 30}, false, "between the top strip and imgURL(0)"},
      {{95, 40}, true, "imgURL(5)"},
      {{50, 78}, false, "between imgURL(0) and imgURL(1)"},
      {{354, 100}, false, "between imgURL(5) and imgURL(8)"},
      {{3, 3}, true, "first pixel of imgURL(7)"},
      {{531, 255}, true, "last pixel of imgURL(9)"},
      {{532, 255}, false, "right of imgURL(9)"},
      {{432, 289}, true, "last pixel of imgURL(6)"},
      {{433, 289}, false, "right of imgURL(6)"},
      {{536, 296}, false, "far corner"},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(outline.contains(p.pixel), p.inside)
        << p.where << " (" << p.pixel.x() << ", " << p.pixel.y() << ")";
  }
  // Left of the sheet panel only imgURL(1) and imgURL(4) can cover these bands.
  const struct {
    // Rows between neighbouring banners, with the part a picture covers. imgURL(1) starts at row
    // 84 and is 31 high, which gives 84 to 114; imgURL(4) starts at 168 and gives 168 to 198. Both
    // ends are included.
    int firstRow, lastRow, coveredFrom, coveredTo;
  } bands[] = {{74, 125, 84, 114}, {159, 209, 168, 198}};
  for (const auto& band : bands) {
    for (int y = band.firstRow; y <= band.lastRow; ++y) {
      const bool covered = y >= band.coveredFrom && y <= band.coveredTo;
      // Column 12 is the banners' first and 89 the last one before the panel, which starts at 90.
      // Column 11 lies just left of the banners and stays outside in every row of both bands.
      EXPECT_EQ(outline.contains(QPoint(12, y)), covered) << "row " << y;
      EXPECT_EQ(outline.contains(QPoint(89, y)), covered) << "row " << y;
      EXPECT_FALSE(outline.contains(QPoint(11, y))) << "row " << y;
    }
  }
}

TEST_F(MainWindowShellTest, PicturesFillTheOutlineAsDesigned) {
  frmMain& w = Open();
  // Row k describes imgURL(k), so the order matters. Where the picture and the label differ in
  // size the label has to stretch: imgURL(5) squeezes 233 rows into 223, and imgURL(6) fits 523
  // columns into 430.
  const struct {
    QRect pixels;  // right and bottom excluded as QRect's own
    QSize picture;
    bool stretched;
  } images[] = {
      {{12, 42, 88, 31}, {88, 31}, false},     {{12, 84, 88, 31}, {88, 31}, false},
      {{12, 126, 88, 32}, {88, 32}, true},     {{12, 210, 88, 31}, {88, 31}, false},
      {{12, 168, 88, 31}, {88, 31}, false},    {{90, 33, 262, 223}, {262, 233}, true},
      {{3, 264, 430, 26}, {523, 25}, true},    {{3, 3, 526, 25}, {523, 25}, true},
      {{357, 33, 175, 130}, {175, 130}, true}, {{357, 168, 175, 88}, {175, 88}, false},
  };
  // Stops the build when a picture is added without a row here; the loop below runs over the table
  // and would miss it.
  static_assert(std::size(images) == frmMain::kImgUrlCount);
  QRegion pictures;
  for (std::size_t k = 0; k < std::size(images); ++k) {
    SCOPED_TRACE("imgURL(" + std::to_string(k) + ")");
    const QLabel* image = w.imgURL[k];
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), images[k].pixels);
    EXPECT_EQ(image->pixmap().size(), images[k].picture);
    EXPECT_EQ(image->hasScaledContents(), images[k].stretched);
    pictures += image->geometry();
  }
  // Equality works in both directions: a picture missing from the mask fails, and so does a mask
  // that reaches beyond the pictures.
  EXPECT_EQ(w.mask(), pictures);
}

TEST_F(MainWindowShellTest, PicturesLieBehindEveryControlAndTheSheetPanelOverTheBanners) {
  frmMain& w = Open();
  // Bottom first; the window's helper objects are no part of the stack.
  const QList<QWidget*> stack = w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Lowest of all: the window's background picture.
  const auto* background = qobject_cast<const QLabel*>(stack.first());
  // The cast gives null when the lowest child is not a label, and the next line would then read
  // through it.
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->geometry(), QRect(0, 0, 175, 88));
  qsizetype lastPicture = -1;
  // Finds the topmost picture. A control above this position is above all the pictures, so one
  // comparison for each control is enough.
  for (QLabel* image : w.imgURL) lastPicture = std::max(lastPicture, stack.indexOf(image));
  for (const QWidget* control : stack) {
    if (control == background ||
        std::find(w.imgURL.begin(), w.imgURL.end(), control) != w.imgURL.end()) {
      continue;
    }
    EXPECT_GT(stack.indexOf(control), lastPicture) << control->objectName().toStdString();
  }

  // Where banner and panel overlap, the window shows the panel.
  const QImage shown = w.grab().toImage();
  const QImage panel = w.imgURL[5]->grab().toImage();
  const QImage banner = w.imgURL[0]->grab().toImage();
  // imgURL(0) covers columns 12 to 99 and the panel starts at column 90, row 33, so both contain
  // this point. In the panel's own picture it is (5, 17), in the banner's (83, 8).
  const QPoint overlap(95, 50);
  ASSERT_TRUE(w.imgURL[0]->geometry().contains(overlap));
  const QPoint inPanel = overlap - w.imgURL[5]->pos();
  const QPoint inBanner = overlap - w.imgURL[0]->pos();
  // Guards the check that follows: if both pictures had the same colour here, the result would not
  // tell which one is on top.
  ASSERT_NE(panel.pixel(inPanel), banner.pixel(inBanner));
  EXPECT_EQ(shown.pixel(overlap), panel.pixel(inPanel));
}

TEST_F(MainWindowShellTest, BackgroundPictureIsDrawnUnscaledAtTheTopLeft) {
  frmMain& w = Open();
  const QImage shown = w.grab().toImage();
  const QImage background = test::SourcePicture("main_background.jpg");
  // The sample points below depend on this size: column 174 is the last one the background
  // reaches, and row 80 is above its last row, 87.
  ASSERT_EQ(background.size(), QSize(175, 88));
  // Pixels under no outline picture: the background, then the window colour beyond it.
  for (const QPoint at : {QPoint(1, 35), QPoint(5, 80), QPoint(174, 31)}) {
    EXPECT_EQ(shown.pixel(at), background.pixel(at)) << at.x() << ", " << at.y();
  }
  // This corner is outside the mask and so not visible on the desktop, but grab() still draws it,
  // and it shows the bare window colour.
  EXPECT_EQ(QColor(shown.pixel(536, 296)), QColor(192, 64, 0));
}

// ---------------------------------------------------------------------------------------------
// Shell labels

TEST_F(MainWindowShellTest, ShellLabelsLookAsDesigned) {
  frmMain& w = Open();
  // Expected look of the labels that act as title bar, window buttons and links. Sizes are in
  // points, the geometry is in window pixels.
  const struct {
    const char* name;
    QLabel* label;
    const char* caption;  // null: the title text
    QColor colour;
    double points;
    bool bold, underline;
    QRect geometry;
    const char* tooltip;
  } labels[] = {
      {"lbMe", w.lbMe, nullptr, {255, 255, 255}, 10.5, true, false, {12, 9, 469, 19}, ""},
      {"lbMini", w.lbMini, "_", {0, 0, 255}, 12, true, false, {489, 6, 13, 19}, "最小化"},
      {"lbClose", w.lbClose, "X", {0, 0, 255}, 12, true, false, {513, 6, 13, 19}, "关闭"},
      {"lbFocum", w.lbFocum, "修改论坛", {0, 0, 255}, 10.5, false, true, {273, 219, 58, 16}, ""},
      {"lbItemEditor",
       w.lbItemEditor,
       "物品编辑器",
       {0, 0, 192},
       10.5,
       false,
       true,
       {264, 237, 79, 16},
       ""},
      {"lbSave", w.lbSave, "保存", {255, 255, 0}, 10.5, true, false, {396, 270, 31, 19}, ""},
  };
  for (const auto& l : labels) {
    SCOPED_TRACE(l.name);
    if (l.caption != nullptr) {
      EXPECT_EQ(l.label->text(), QString::fromUtf8(l.caption));
    }
    EXPECT_EQ(l.label->palette().color(QPalette::WindowText), l.colour);
    EXPECT_EQ(l.label->font().pointSizeF(), l.points);
    EXPECT_EQ(l.label->font().bold(), l.bold);
    EXPECT_EQ(l.label->font().underline(), l.underline);
    EXPECT_EQ(l.label->geometry(), l.geometry);
    EXPECT_EQ(l.label->toolTip(), QString::fromUtf8(l.tooltip));
    // A filled background would put a plain box over the picture behind the label.
    EXPECT_FALSE(l.label->autoFillBackground());
  }
}

TEST_F(MainWindowShellTest, CursorsAreTheBannersHandOrTheMoveArrow) {
  frmMain& w = Open();
  const QImage hand = HandCursor().pixmap().toImage();
  // Compares the pixels and the hot spot, because the shape of any picture cursor is just
  // BitmapCursor and would not tell one hand from another.
  const auto expectHand = [&](const QWidget* widget, const std::string& name) {
    EXPECT_EQ(widget->cursor().shape(), Qt::BitmapCursor) << name;
    EXPECT_EQ(widget->cursor().hotSpot(), QPoint(5, 0)) << name;
    EXPECT_EQ(widget->cursor().pixmap().toImage(), hand) << name;
  };
  for (int k = 0; k < frmMain::kImgUrlCount; ++k) {
    const QWidget* image = w.imgURL[static_cast<std::size_t>(k)];
    const std::string name = "imgURL(" + std::to_string(k) + ")";
    // The pictures below kBannerCount are links and get the hand; the rest are decoration and keep
    // the arrow.
    if (k < frmMain::kBannerCount) {
      expectHand(image, name);
    } else {
      EXPECT_EQ(image->cursor().shape(), Qt::ArrowCursor) << name;
    }
  }
  expectHand(w.lbFocum, "lbFocum");
  expectHand(w.lbSave, "lbSave");
  expectHand(w.lbItemEditor, "lbItemEditor");
  EXPECT_EQ(w.lbMe->cursor().shape(), Qt::SizeAllCursor);
  EXPECT_EQ(w.lbMini->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(w.lbClose->cursor().shape(), Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------------------------
// Links and dragging

TEST_F(MainWindowShellTest, EachBannerOpensItsOwnAddressOnAPlainLeftPress) {
  CountingDrags& w = Open();
  std::set<QUrl> addresses;
  for (int k = 0; k < frmMain::kImgUrlCount; ++k) {
    QWidget* image = w.imgURL[static_cast<std::size_t>(k)];
    const bool banner = k < frmMain::kBannerCount;
    for (const Press& press : kPresses) {
      SCOPED_TRACE("imgURL(" + std::to_string(k) + "), " + press.name);
      // Cleared for each press, so the entry at index 0 belongs to this press and not to an
      // earlier row.
      opened.clear();
      SendMouse(image, QEvent::MouseButtonPress, press.button, press.held);
      if (banner && press.plainLeft) {
        // At the press, before any release.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(settings::kBannerUrls[k])));
        addresses.insert(opened[0]);
      } else {
        EXPECT_TRUE(opened.empty());
      }
      // The count is 1 or 0 here, depending on the row. Comparing with it lets one check after the
      // release serve both cases.
      const std::size_t atPress = opened.size();
      // Takes the released button out of the held set: releasing left while right is down leaves
      // right.
      SendMouse(image, QEvent::MouseButtonRelease, press.button, press.held & ~press.button);
      EXPECT_EQ(opened.size(), atPress) << "the release opened something";
    }
  }
  // A set drops duplicates, so reaching the full count means that no two banners share an address.
  EXPECT_EQ(addresses.size(), std::size_t{frmMain::kBannerCount});
  EXPECT_EQ(w.drags, 0) << "a picture moved the window";
}

TEST_F(MainWindowShellTest, ForumLabelOpensTheForumPageOnALeftClick) {
  frmMain& w = Open();
  // The right click comes first, so the single address found later can have come from the left
  // click alone.
  QTest::mouseClick(w.lbFocum, Qt::RightButton);
  EXPECT_TRUE(opened.empty());
  QTest::mouseClick(w.lbFocum, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(settings::kForumUrl)));
  // Spelled out here as well, because the check above compares with the setting and would follow a
  // change to it.
  EXPECT_EQ(opened[0].path(), QStringLiteral("/bbs/index.asp"));
}

TEST_F(MainWindowShellTest, TitleBarDragsOnlyWithThePlainLeftButton) {
  CountingDrags& w = Open();
  for (const Press& press : kPresses) {
    SCOPED_TRACE(press.name);
    w.drags = 0;
    SendMouse(w.lbMe, QEvent::MouseButtonPress, press.button, press.held);
    EXPECT_EQ(w.drags, press.plainLeft ? 1 : 0);
    SendMouse(w.lbMe, QEvent::MouseButtonRelease, press.button, press.held & ~press.button);
    // The count after the release must equal the one after the press: a drag starts on the way
    // down and not a second time on the way up.
    EXPECT_EQ(w.drags, press.plainLeft ? 1 : 0);
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindowShellTest, TitleBarPressIsHarmlessWhereThePlatformCannotMoveWindows) {
  // A plain frmMain and not the counting one, so the real StartDrag runs. The test passes if the
  // call returns and the window is still shown.
  frmMain w(messages, saves, folder.saveDir());
  w.show();
  QTest::mousePress(w.lbMe, Qt::LeftButton);
  QTest::mouseRelease(w.lbMe, Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Drop-down lists

TEST_F(MainWindowShellTest, RosterAndArmourListsDropFurtherThanTheRunePicker) {
  frmMain& w = Open();
  w.cbWZ->show();  // shown only over a rune slot; its list keeps the toolkit's height
  const int runes = test::VisibleEntries(*w.cbWZ);
  // Fixes the yardstick for the comparisons below: the rune list shows exactly as many entries as
  // its own limit allows.
  EXPECT_EQ(runes, w.cbWZ->maxVisibleItems());
  EXPECT_GT(test::VisibleEntries(*w.cbmyMan), runes);
  for (std::size_t k = 0; k < w.cbZB.size(); ++k) {
    EXPECT_GT(test::VisibleEntries(*w.cbZB[k]), runes) << "cbZB(" << k << ")";
    // The longer reach applies to the list that drops down; the closed field keeps its height of
    // 20.
    EXPECT_EQ(w.cbZB[k]->height(), 20) << "cbZB(" << k << ") keeps its field";
  }
  EXPECT_EQ(w.cbSavedFiles->maxVisibleItems(), w.cbWZ->maxVisibleItems());
}

// ---------------------------------------------------------------------------------------------
// Minimise and close

TEST_F(MainWindowShellTest, MinimiseLabelMinimisesTheWindow) {
  frmMain& w = Open();
  QTest::mouseClick(w.lbMini, Qt::RightButton);
  EXPECT_FALSE(w.isMinimized());
  QTest::mouseClick(w.lbMini, Qt::LeftButton);
  EXPECT_TRUE(w.isMinimized());
}

TEST_F(MainWindowShellTest, CloseLabelEndsTheProgramAtOnceWithoutSavingEdits) {
  folder.Write("a.osv", SaveBytes(3).name("Old\0").money(100).party({1, 2, 0, 0, 0, 0}));
  const Bytes before = folder.Read("a.osv");
  frmMain& w = Open();
  const int file = w.cbSavedFiles->findText(QStringLiteral("a.osv"));
  w.cbSavedFiles->setCurrentIndex(file);
  // Setting the index from code does not emit activated(), the signal for a user's pick, so the
  // test emits it itself.
  emit w.cbSavedFiles->activated(file);
  w.cbmyMan->setCurrentIndex(3);
  emit w.cbmyMan->activated(3);
  w.txtMoney->setText(QStringLiteral("999"));
  w.txtMyName->setText(QStringLiteral("New"));
  w.Text1[0]->setText(QStringLiteral("77"));
  const std::set<fs::path> contents = FolderContents(folder.path());

  QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
  // Queued with no delay, so it runs once exec() has started. A click before that would ask a loop
  // to quit that is not running yet.
  QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(w.lbClose, Qt::LeftButton); });
  QTimer fallback;  // ends the loop with another code when the click does not
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  fallback.start(5000);
  // Returns 0 when the label ends the program, or 2 from the fallback after five seconds, so a
  // dead label fails the test instead of hanging it.
  const int code = QApplication::exec();
  fallback.stop();

  EXPECT_EQ(code, 0);
  EXPECT_EQ(quitting.count(), 1);
  // The streamed text is evaluated when the check fails, that is, when the list has an entry, so
  // index 0 exists there.
  EXPECT_TRUE(messages.shown.empty()) << "asked: " << messages.shown[0].text.toStdString();
  EXPECT_EQ(folder.Read("a.osv"), before);
  // Together with the unchanged bytes above, this shows that closing wrote nothing: no save, and
  // no extra file beside it.
  EXPECT_EQ(FolderContents(folder.path()), contents);
}

}  // namespace
}  // namespace osv::test
