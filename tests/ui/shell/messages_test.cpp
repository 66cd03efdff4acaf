// Real message boxes and Qt's own texts, read while they are on screen.
#include "ui/shell/messages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>

#include "ui/shell/standard_texts.h"

namespace osv {
namespace {

// One character from U+4E00 to U+9FFF, the block of common Chinese ideographs, is enough, so a
// mixed text passes as well. An empty text does not.
bool HasChinese(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every action of a menu and of its submenus, by text.
QStringList ActionTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    // Separators carry no text to read and would fail the check for Chinese.
    if (action->isSeparator()) continue;
    texts << action->text();
    // The submenu's own title was added just before, so its entries follow it in the list.
    if (action->menu() != nullptr) texts << ActionTexts(*action->menu());
  }
  return texts;
}

// Shows a message through `messages`, runs `look` on the box while it is up, then answers it.
void WhileShown(QtMessages& messages, MessageIcon icon, MessageButtons buttons,
                const std::function<void(QMessageBox&)>& look) {
  bool looked = false;
  // Show does not return until the box is answered, so the look has to be queued first. The zero
  // timer fires in the event loop that the box runs.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    look(*box);
    looked = true;
    // The button sets used here all contain Ok, whichever button is the default; the click ends
    // the box and lets Show return.
    box->button(QMessageBox::Ok)->click();
  });
  messages.Show(QStringLiteral("保存完成\r按[确定]回到主修改界面"), icon, buttons);
  // A failed ASSERT in the timer's function leaves only that function, and a timer that never
  // fired reports nothing; both show up here as a look that did not happen.
  EXPECT_TRUE(looked);
}

TEST(QtMessages, ButtonsReadChineseAndTheBoxIsWideEnoughForItsTitle) {
  struct Case {
    const char* name;
    MessageIcon icon;
    MessageButtons buttons;
    QStringList texts;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButton byDefault;  // what Return answers
  };
  const QStringList ok{QStringLiteral("确定")};
  const QStringList okCancel{QStringLiteral("确定"), QStringLiteral("取消")};
  const Case cases[] = {
      {"information", MessageIcon::Information, MessageButtons::Ok, ok, QMessageBox::Information,
       QMessageBox::Ok},
      {"question", MessageIcon::Information, MessageButtons::OkCancel, okCancel,
       QMessageBox::Information, QMessageBox::Ok},
      {"warning that keeps what is there", MessageIcon::Warning,
       MessageButtons::OkCancelDefaultCancel, okCancel, QMessageBox::Warning, QMessageBox::Cancel},
      {"error", MessageIcon::Critical, MessageButtons::Ok, ok, QMessageBox::Critical,
       QMessageBox::Ok},
  };
  QWidget window;
  window.show();
  QtMessages messages(&window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WhileShown(messages, c.icon, c.buttons, [&](QMessageBox& box) {
      QStringList shown;
      for (const QAbstractButton* button : box.buttons()) shown << button->text();
      // The order of the buttons depends on the platform's layout, so both lists are sorted and
      // only the set of texts counts.
      shown.sort();
      QStringList expected = c.texts;
      expected.sort();
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(box.icon(), c.shownIcon);
      QAbstractButton* const cancel = box.button(QMessageBox::Cancel);
      const bool cancelsByDefault =
          cancel != nullptr && static_cast<QAbstractButton*>(box.defaultButton()) == cancel;
      // Compares just whether Cancel is the default. In a box without a Cancel button the pointer
      // is null and the answer must be false.
      EXPECT_EQ(cancelsByDefault, c.byDefault == QMessageBox::Cancel);
      EXPECT_EQ(box.windowTitle(), AppTitle());
      const int titleWidth = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle());
      EXPECT_GE(box.width(), MessageBoxMinimumWidth(box.windowTitle()));
      // Keeps the minimum honest, since the line above compares against the same function: for a
      // title 80 pixels wide it must give at least 181.
      EXPECT_GT(MessageBoxMinimumWidth(box.windowTitle()), titleWidth + 100);
    });
  }
}

TEST(QtMessages, BoxBelongsToTheModalWindowThatIsShowingElseToItsOwnWindow) {
  QWidget mainWindow;
  mainWindow.show();
  QtMessages messages(&mainWindow);
  WhileShown(messages, MessageIcon::Information, MessageButtons::Ok,
             [&](QMessageBox& box) { EXPECT_EQ(box.parentWidget(), &mainWindow); });

  QDialog editor;
  bool looked = false;
  // Two loops nest here. This timer fires in the editor's own loop, and WhileShown then queues a
  // second one that fires in the box's loop on top of it.
  QTimer::singleShot(0, [&] {
    WhileShown(messages, MessageIcon::Critical, MessageButtons::Ok,
               [&](QMessageBox& box) { EXPECT_EQ(box.parentWidget(), &editor); });
    looked = true;
    // Ends the editor's exec below, which would otherwise never return.
    editor.reject();
  });
  // With the main window hidden and the editor modal, the box must take the editor as parent
  // although `messages` was built with the main window.
  mainWindow.hide();
  editor.exec();
  EXPECT_TRUE(looked);
}

TEST(StandardTexts, MenusOfTextBoxesAndScrollBarsReadChinese) {
  QLineEdit box;
  box.setText(QStringLiteral("阿龙"));
  box.selectAll();
  QScrollBar vertical(Qt::Vertical);
  QScrollBar horizontal(Qt::Horizontal);
  // Scroll bars build their menu only for a context-menu event; a text box hands its menu out.
  const std::unique_ptr<QMenu> boxMenu(box.createStandardContextMenu());
  QStringList texts = ActionTexts(*boxMenu);
  for (QScrollBar* bar : {&vertical, &horizontal}) {
    bar->setRange(0, 100);
    bar->resize(bar->orientation() == Qt::Vertical ? QSize(16, 200) : QSize(200, 16));
    bar->show();
    // The scroll bar runs its menu inside the handling of the event sent below, so the reading has
    // to be queued before that.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      texts << ActionTexts(*menu);
      // Closing the menu ends its loop and lets sendEvent return, so the next bar can have its
      // turn.
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 8), bar->mapToGlobal(QPoint(8, 8)));
    QApplication::sendEvent(bar, &event);
  }
  // Without this floor, menus that came out empty or short would let the loop below pass with
  // little or nothing checked.
  ASSERT_GT(texts.size(), 20);
  for (const QString& text : texts) EXPECT_TRUE(HasChinese(text)) << text.toStdString();
}

TEST(StandardTexts, KnowsEveryButtonTextOfEachPlatformTheme) {
  struct Case {
    const char* context;
    const char* source;
    const char* chinese;
  };
  const Case cases[] = {
      {"QPlatformTheme", "OK", "确定"}, {"QPlatformTheme", "Cancel", "取消"},
      {"QGnomeTheme", "&OK", "确定"},   {"QGnomeTheme", "&Cancel", "取消"},
      {"QPlatformTheme", "&Yes", "是"}, {"QPlatformTheme", "&No", "否"},
      {"QLineEdit", "OK", ""},          {"QPlatformTheme", "Unknown", ""},
  };
  for (const Case& c : cases) {
    // The ampersand that marks a shortcut letter is part of the source text looked up, while the
    // Chinese text has none: "&OK" and "OK" both give 确定.
    EXPECT_EQ(ChineseStandardText(c.context, c.source), QString::fromUtf8(c.chinese))
        << c.context << " / " << c.source;
  }
  // Goes through Qt's own lookup instead of the function, so it passes only if a translator with
  // these texts is installed in the application; the test installs none itself.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

}  // namespace
}  // namespace osv
