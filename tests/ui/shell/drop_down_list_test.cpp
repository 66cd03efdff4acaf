/*
 * Checks the drop-down list's wheel handling, popup width and row height on a real window, and the
 * font narrowing of NarrowedToFit by measuring text. The fixture shows two lists side by side in
 * one window, so that focus can rest on the one not under test. Expected widths come from font
 * metrics and the screen at run time rather than from fixed pixel counts.
 */
#include "ui/shell/drop_down_list.h"

#include <gtest/gtest.h>

#include "combo_probe.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "ui/shell/fonts.h"

namespace osv {
namespace {

class DropDownListTest : public ::testing::Test {
 protected:
  // The window owns both lists as their Qt parent and deletes them, so the raw pointers need no
  // cleanup.
  DropDownListTest() : list_(new DropDownList(&window_)), other_(new DropDownList(&window_)) {
    window_.setGeometry(0, 0, 300, 200);
    window_.setFont(SongFont(9));
    list_->setGeometry(10, 10, 67, 20);
    other_->setGeometry(10, 50, 67, 20);
    for (int i = 0; i < 5; ++i) list_->addItem(QStringLiteral("entry %1").arg(i));
    // The middle of five entries leaves room for a step in either direction.
    list_->setCurrentIndex(2);
    window_.show();
    window_.activateWindow();
  }

  QWidget window_;
  DropDownList* list_;
  DropDownList* other_;
};

TEST_F(DropDownListTest, WheelChangesTheChoiceOnlyWhileTheListHasTheFocus) {
  struct Case {
    const char* name;
    bool editable;
    bool focused;
    int notches;
    int expected;
  };
  const Case cases[] = {
      {"unfocused, down", false, false, -1, 2},   {"unfocused, up", false, false, 1, 2},
      {"unfocused editable", true, false, -1, 2}, {"focused, down", false, true, -1, 3},
      {"focused, up", false, true, 1, 1},
  };
  // A widget reports focus only while its window is active, so the focus cases depend on this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_->setEditable(c.editable);
    // Each case starts from entry 2 again, and the signal is connected only afterwards, so this
    // reset is not counted.
    list_->setCurrentIndex(2);
    (c.focused ? static_cast<QWidget*>(list_) : other_)->setFocus();
    ASSERT_EQ(list_->hasFocus(), c.focused);
    int activations = 0;
    const auto connection = QObject::connect(list_, &QComboBox::activated, [&] { ++activations; });
    test::TurnWheel(*list_, c.notches);
    // The lambda refers to this round's counter, which is gone in the next round.
    QObject::disconnect(connection);
    EXPECT_EQ(list_->currentIndex(), c.expected);
    // An expected index of 2 means the wheel was ignored, so no activation may arrive; a real step
    // sends exactly one.
    EXPECT_EQ(activations, c.expected == 2 ? 0 : 1);
    // The wheel does not pull the focus to the list either.
    EXPECT_EQ(list_->hasFocus(), c.focused);
  }
}

TEST_F(DropDownListTest, DroppedListIsAsWideAsItsWidestEntryButStaysOnTheScreen) {
  const QString longName = QStringLiteral("流星的封印球之王");
  list_->addItem(longName);
  EXPECT_GE(test::DroppedRowWidth(*list_), test::WholeEntryWidth(*list_, longName));
  EXPECT_EQ(list_->width(), 67);  // the closed field keeps its size

  // At 12 pixels a character this entry would need 4800 pixels, so the screen's limit has to take
  // effect.
  list_->addItem(QString(400, QChar(0x6D41)));
  list_->showPopup();
  EXPECT_LE(list_->view()->parentWidget()->width(), list_->screen()->availableGeometry().width());
  list_->hidePopup();
}

TEST_F(DropDownListTest, DroppedRowsShowTheGlyphsBelowTheBaseline) {
  // Two rows that differ only by "_" against " ": if the row cuts off what lies below the
  // font's descent, the two look alike.
  list_->clear();
  list_->addItems({QStringLiteral("chosen"), QStringLiteral("d_items.osv"),
                   QStringLiteral("d items.osv")});
  list_->setCurrentIndex(0);  // highlighted, unlike the two rows compared
  list_->showPopup();
  QAbstractItemView* view = list_->view();
  // Picture and row rectangles are taken while the popup is still open.
  const QImage rows = view->viewport()->grab().toImage();
  const QRect first = view->visualRect(view->model()->index(1, 0));
  const QRect second = view->visualRect(view->model()->index(2, 0));
  list_->hidePopup();
  // Images of different sizes are unequal anyway, which would let the comparison below pass
  // without proving anything.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(rows.copy(first), rows.copy(second));
}

TEST(NarrowedToFit, NarrowsOnlyWhatDoesNotFitAndNeverBelowReadable) {
  const QFont font = SongFont(9);
  const QFontMetrics natural(font);
  struct Case {
    const char* text;
    int spareWidth;  // the width offered, relative to the text's natural width
    bool narrowed;
  };
  // A spare width of 0 is an exact fit and must not narrow. The empty text is offered a width of
  // -1 and has nothing to narrow.
  const Case cases[] = {
      {"铁盾", 0, false},        {"战神头盔", 10, false}, {"战神头盔", -8, true},
      {"[未知 200]", -20, true}, {"", -1, false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    const int width = natural.horizontalAdvance(text) + c.spareWidth;
    const QFont fitted = NarrowedToFit(font, text, width);
    EXPECT_EQ(fitted.stretch() != font.stretch(), c.narrowed);
    // For the empty text the limit is raised from -1 to 0, which its advance of 0 meets.
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(text), std::max(width, 0));
    EXPECT_EQ(fitted.pointSizeF(), font.pointSizeF());
  }
  // A text far too long for its field stops at the readable floor; the field then elides it.
  const QString longText = QString::fromUtf8("火之封印球火之封印球");
  // Ten characters cannot fit into 10 pixels at half their natural width, so the stretch must stop
  // at 50 percent or above and the text stays too wide.
  const QFont floor = NarrowedToFit(font, longText, 10);
  EXPECT_GE(floor.stretch(), 50);
  EXPECT_GT(QFontMetrics(floor).horizontalAdvance(longText), 10);
}

}  // namespace
}  // namespace osv
