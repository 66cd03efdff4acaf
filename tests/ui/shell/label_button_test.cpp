/*
 * Sends mouse events to a LabelButton and checks which signals come back. The fixture shows a 40 x
 * 20 button and records its clicked, pressed and released signals in a counter and two lists, and
 * Run replays a list of steps against it. The tests compare those records with what the steps
 * should have caused. The double-click test builds its events by hand instead, because it needs
 * one exact sequence.
 */
#include "ui/shell/label_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <vector>

namespace osv {
namespace {

enum class Action { Press, Release };

struct Step {
  Action action;
  Qt::MouseButton button;
  QPoint position;
};

const QPoint kInside{5, 5};
// Lies left of the button and below it, since the fixture makes the button 40 x 20 at the origin
// and positions are relative to the button.
const QPoint kOutside{-5, 40};

class LabelButtonTest : public ::testing::Test {
 protected:
  LabelButtonTest() : button_(QStringLiteral("保存")) {
    button_.setGeometry(0, 0, 40, 20);
    button_.show();
    QObject::connect(&button_, &LabelButton::clicked, [this] { ++clicks_; });
    QObject::connect(&button_, &LabelButton::pressed,
                     [this](Qt::MouseButton b, Qt::MouseButtons held) {
                       // The held set already includes the button just pressed: a right press
                       // while left is down arrives as {Right, Left | Right}.
                       presses_.push_back({b, held});
                     });
    QObject::connect(&button_, &LabelButton::released,
                     [this](Qt::MouseButton b) { releases_.push_back(b); });
  }

  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (step.action == Action::Press) {
        QTest::mousePress(&button_, step.button, Qt::NoModifier, step.position);
      } else {
        QTest::mouseRelease(&button_, step.button, Qt::NoModifier, step.position);
      }
    }
  }

  struct Press {
    Qt::MouseButton button;
    Qt::MouseButtons held;
    bool operator==(const Press&) const = default;
  };

  LabelButton button_;
  int clicks_ = 0;
  std::vector<Press> presses_;
  std::vector<Qt::MouseButton> releases_;
};

TEST_F(LabelButtonTest, ClicksOnlyForALeftPressAndReleaseInside) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    int clicks;
  } cases[] = {
      {"left inside",
       {{Action::Press, Qt::LeftButton, kInside}, {Action::Release, Qt::LeftButton, kInside}},
       1},
      {"left released outside",
       {{Action::Press, Qt::LeftButton, kInside}, {Action::Release, Qt::LeftButton, kOutside}},
       0},
      {"right inside",
       {{Action::Press, Qt::RightButton, kInside}, {Action::Release, Qt::RightButton, kInside}},
       0},
      {"middle inside",
       {{Action::Press, Qt::MiddleButton, kInside}, {Action::Release, Qt::MiddleButton, kInside}},
       0},
      {"left release without a press", {{Action::Release, Qt::LeftButton, kInside}}, 0},
      {"right press, left release",
       {{Action::Press, Qt::RightButton, kInside},
        {Action::Release, Qt::LeftButton, kInside},
        {Action::Release, Qt::RightButton, kInside}},
       0},
      {"right released first, then left",
       {{Action::Press, Qt::LeftButton, kInside},
        {Action::Press, Qt::RightButton, kInside},
        {Action::Release, Qt::RightButton, kInside},
        {Action::Release, Qt::LeftButton, kInside}},
       1},
      {"second left release",
       {{Action::Press, Qt::LeftButton, kInside},
        {Action::Release, Qt::LeftButton, kInside},
        {Action::Release, Qt::LeftButton, kInside}},
       1},
  };
  for (const auto& c : cases) {
    // The rows share one fixture, so the count starts over for each. The rows also let go of what
    // they press, so that no button is still held when the next one starts.
    clicks_ = 0;
    Run(c.steps);
    EXPECT_EQ(clicks_, c.clicks) << c.name;
  }
}

// A double-click is a click and then a double-click event, as the system reports one: the
// label's command runs once ("+" added the character twice).
TEST_F(LabelButtonTest, ADoubleClickClicksOnce) {
  // What the window system delivers for a double-click: press, release, press, double-click,
  // release.
  const QPointF at(kInside);
  const auto send = [&](QEvent::Type type) {
    // Qt leaves the released button out of a release event's held buttons but includes the pressed
    // one in a press or double-click.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, button_.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&button_, &event);
  };
  for (const QEvent::Type type :
       {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    send(type);
  }
  // The first press and release make the one click; the second press, the double-click and the
  // last release must add nothing.
  EXPECT_EQ(clicks_, 1);
  // Shows that ignoring the double-click's release leaves no state behind: a button that still
  // ignored releases would stay at 1.
  Run({{Action::Press, Qt::LeftButton, kInside}, {Action::Release, Qt::LeftButton, kInside}});
  EXPECT_EQ(clicks_, 2) << "the next single click counts again";
}

TEST_F(LabelButtonTest, ReportsEachPressAndReleaseWithItsButton) {
  Run({{Action::Press, Qt::LeftButton, kInside},
       {Action::Press, Qt::RightButton, kInside},
       {Action::Release, Qt::LeftButton, kOutside},
       {Action::Release, Qt::RightButton, kOutside}});
  const std::vector<Press> presses = {{Qt::LeftButton, Qt::LeftButton},
                                      {Qt::RightButton, Qt::LeftButton | Qt::RightButton}};
  EXPECT_EQ(presses_, presses);
  const std::vector<Qt::MouseButton> releases = {Qt::LeftButton, Qt::RightButton};
  // Both releases happen outside the button and are still reported with their buttons; the
  // position decides only about the click, which is why the count below stays 0.
  EXPECT_EQ(releases_, releases);
  EXPECT_EQ(clicks_, 0);
}

}  // namespace
}  // namespace osv
