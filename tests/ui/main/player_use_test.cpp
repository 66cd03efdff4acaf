// Both windows as a player handles them: the wheel over lists, the keyboard in the party list and
// across the sheet, what the dropped lists and fields show, and the boxes after a save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "catalogue/catalogue.h"
#include "combo_probe.h"
#include "savefile/character_record.h"
#include "savefile/codepage.h"
#include "testsupport/recording_messages.h"
#include "testsupport/save_bytes.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

const QColor kFieldColour(255, 192, 128);

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

struct NamedList {
  const char* name;
  QComboBox* list;
};

// Every drop-down list of the main window.
std::vector<NamedList> DropDownLists(frmMain& w) {
  return {{"cbSavedFiles", w.cbSavedFiles}, {"cbmyMan", w.cbmyMan}, {"cbZB(0)", w.cbZB[0]},
          {"cbZB(1)", w.cbZB[1]},           {"cbZB(2)", w.cbZB[2]}, {"cbWZ", w.cbWZ}};
}

class PlayerUseTest : public ::testing::Test {
 protected:
  void TearDown() override { window.reset(); }

  // The window with "a.osv" chosen: a party of roster 0, 5 and 9, each with a record of its own.
  frmMain& OpenWithSave() {
    SaveBytes save(21);
    save.party({1, 6, 10, 0, 0, 0}).name("AB\0\0");
    for (int roster : {0, 5, 9}) save.record(roster, SampleRecord(roster));
    folder.Write("a.osv", save);
    window = std::make_unique<frmMain>(messages, saves, folder.saveDir());
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int file = window->cbSavedFiles->findText(QStringLiteral("a.osv"));
    window->cbSavedFiles->setCurrentIndex(file);
    emit window->cbSavedFiles->activated(file);
    return *window;
  }

  void ChooseCharacter(int roster) {
    window->cbmyMan->setCurrentIndex(roster);
    emit window->cbmyMan->activated(roster);
  }

  ProgramFolder folder;
  RecordingMessages messages;
  SaveRun saves;
  std::unique_ptr<frmMain> window;
};

TEST_F(PlayerUseTest, WheelOverAnUnfocusedDropDownChangesNothing) {
  frmMain& w = OpenWithSave();
  ChooseCharacter(5);
  w.Text1[0]->setText(QStringLiteral("77"));  // typed, not saved
  w.lbWZ[1]->clicked();                       // the picker stands over the head rune
  w.txtMoney->setFocus();
  for (const NamedList& entry : DropDownLists(w)) {
    SCOPED_TRACE(entry.name);
    const int before = entry.list->currentIndex();
    for (const int notches : {-1, 1, -3}) TurnWheel(*entry.list, notches);
    EXPECT_EQ(entry.list->currentIndex(), before);
    EXPECT_TRUE(w.txtMoney->hasFocus());
  }
  EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("77"));
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(5));
  EXPECT_EQ(w.lbWZ[1]->text(), Q(RuneCaption(SampleRecord(5).rune(1))));
  EXPECT_EQ(Q(w.shownSave().filename().string()), QStringLiteral("a.osv"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PlayerUseTest, WheelOverTheItemEditorsUnfocusedCategoryListChangesNothing) {
  editor::Outcome opening;
  frmItemEditor editor(messages,
                       editor::ItemEditor::Open(saves, OpenWithSave().shownSave(), opening));
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  editor.lstItem->setFocus();
  editor.Combo1->setCurrentIndex(2);
  // Its field is a text box: the wheel reaches the list through it.
  TurnWheel(*editor.Combo1->lineEdit(), -1);
  TurnWheel(*editor.Combo1, -1);
  EXPECT_EQ(editor.Combo1->currentIndex(), 2);
  EXPECT_EQ(editor.lstItemAll->currentRow(), -1);  // no jump
  EXPECT_TRUE(editor.lstItem->hasFocus());
}

TEST_F(PlayerUseTest, ArrowKeysInThePartyListChooseTheMemberAsAClickDoes) {
  frmMain& w = OpenWithSave();
  const QRect first = w.lstCurMan->visualItemRect(w.lstCurMan->item(0));
  QTest::mouseClick(w.lstCurMan->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(w.cbmyMan->currentIndex(), 0);
  const struct {
    Qt::Key key;
    int roster;  // chosen afterwards
    // clang-format off
  } steps[] = {{Qt::Key_Down, 5}, {Qt::Key_Down, 9}, {Qt::Key_Down, 9}, {Qt::Key_Home, 0},
               {Qt::Key_End, 9},  {Qt::Key_Up, 5}};
  // clang-format on
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    QTest::keyClick(w.lstCurMan, step.key);
    EXPECT_EQ(w.cbmyMan->currentIndex(), step.roster);
    EXPECT_EQ(w.recordPos(), layout::RecordOffset(step.roster));
    EXPECT_EQ(w.Text1[0]->text(),
              QString::number(SampleRecord(step.roster).word(CharacterRecord::Word::Level)));
  }
  // "#" then replaces the line the sheet shows.
  ChooseCharacter(20);
  QTest::mouseClick(w.lbManEditor[2], Qt::LeftButton);
  EXPECT_EQ(w.lstCurMan->item(1)->text(), Q(Roster()[20]));
}

TEST_F(PlayerUseTest, DroppedListsShowTheirWidestEntriesWhole) {
  frmMain& w = OpenWithSave();
  const struct {
    const char* name;
    QComboBox* list;
    int fieldWidth;
    // clang-format off
  } lists[] = {
      {"cbZB(0)", w.cbZB[0], 67}, {"cbZB(2)", w.cbZB[2], 67}, {"cbWZ", w.cbWZ, 97},
      {"cbmyMan", w.cbmyMan, 82}, {"cbSavedFiles", w.cbSavedFiles, 109},
  };
  // clang-format on
  for (const auto& entry : lists) {
    SCOPED_TRACE(entry.name);
    const QString widest = WidestEntry(*entry.list);
    EXPECT_GE(DroppedRowWidth(*entry.list), WholeEntryWidth(*entry.list, widest))
        << widest.toStdString();
    EXPECT_EQ(entry.list->width(), entry.fieldWidth);
  }
  // Names that used to be cut.
  const struct {
    QComboBox* list;
    const char* name;
  } names[] = {{w.cbZB[0], "战士头盔"}, {w.cbZB[1], "修行僧衣"}, {w.cbWZ, "流星雨的封印球"}};
  for (const auto& entry : names) {
    const QString name = QString::fromUtf8(entry.name);
    ASSERT_GE(entry.list->findText(name), 0) << entry.name;
    EXPECT_GE(DroppedRowWidth(*entry.list), WholeEntryWidth(*entry.list, name)) << entry.name;
  }
}

// A closed drop-down list as painted, cut to one of its parts: the field where its text stands,
// or all that lies inside its frame and left of its arrow.
enum class Part { TextField, InsideFrame };
QImage Painted(QComboBox& combo, Part part = Part::TextField) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  QStyle& style = *combo.style();
  QRect cut =
      style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  if (part == Part::InsideFrame) {
    const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &combo);
    cut = combo.rect().adjusted(frame, frame, -frame, -frame);
    cut.setRight(style
                     .subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo)
                     .left() -
                 1);
  }
  return combo.grab().toImage().copy(cut);
}

TEST_F(PlayerUseTest, DropDownFieldsHaveExactlyTheFieldColour) {
  frmMain& w = OpenWithSave();
  for (const NamedList& entry : DropDownLists(w)) {
    SCOPED_TRACE(entry.name);
    entry.list->setCurrentIndex(-1);  // no text over the background
    entry.list->setPlaceholderText(QString());
    entry.list->show();
    const QImage field = Painted(*entry.list, Part::InsideFrame);
    ASSERT_FALSE(field.isNull());
    ASSERT_GT(field.width(), Painted(*entry.list).width());  // the margins beside the text too
    int other = 0;
    for (int y = 0; y < field.height(); ++y) {
      for (int x = 0; x < field.width(); ++x) other += QColor(field.pixel(x, y)) != kFieldColour;
    }
    EXPECT_EQ(other, 0) << "of " << field.width() * field.height() << " pixels";
  }
}

// How a picture's text is drawn: its darkest grey, and how many greys lie between that and the
// field's. Smoothed text has many; plain pixels have none.
struct Ink {
  int darkest = 255;
  int shades = 0;
};
Ink InkOf(const QImage& image) {
  std::set<int> greys;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) greys.insert(qGray(image.pixel(x, y)));
  }
  const int field = qGray(kFieldColour.rgb());
  return {*greys.begin(), static_cast<int>(std::count_if(greys.begin(), greys.end(), [&](int g) {
            return g > *greys.begin() && g < field;
          }))};
}

TEST_F(PlayerUseTest, UnknownArmourReadsWholeSmoothAndAsAValue) {
  CharacterRecord record = SampleRecord(0);
  record.setArmour(0, 200);
  record.setArmour(1, 88);
  folder.Write("a.osv", SaveBytes(4).record(0, record));
  window = std::make_unique<frmMain>(messages, saves, folder.saveDir());
  frmMain& w = *window;
  w.show();
  w.cbSavedFiles->setCurrentIndex(0);
  emit w.cbSavedFiles->activated(0);
  ChooseCharacter(0);
  // A neighbour whose name fits its field as it is.
  w.cbZB[2]->setCurrentIndex(0);
  const QImage neighbour = Painted(*w.cbZB[2]);
  const Ink listed = InkOf(neighbour);
  ASSERT_GT(listed.shades, 10);
  ASSERT_LE(QFontMetrics(w.cbZB[2]->font()).horizontalAdvance(w.cbZB[2]->currentText()),
            neighbour.width() - 2);
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    QComboBox& combo = *w.cbZB[static_cast<std::size_t>(slot)];
    const QString caption = combo.placeholderText();
    ASSERT_EQ(caption, Q(UnlistedGearCaption(slot == 0 ? 200 : 88)));
    const QImage whole = Painted(combo);
    // Too long for the field as it is, so narrowed; smoothed like its neighbour, not in blocks of
    // plain pixels, and its strokes stand out about as darkly (within an eighth of the greys;
    // smoothing that lets narrowed strokes fall between pixels fades them by more).
    ASSERT_GT(QFontMetrics(combo.font()).horizontalAdvance(caption), whole.width());
    const Ink narrowed = InkOf(whole);
    EXPECT_GE(narrowed.shades, listed.shades / 2);
    EXPECT_LE(narrowed.darkest, listed.darkest + 32);
    // Whole: the number's last digit shows, so the field differs with another one.
    QString otherNumber = caption;
    const qsizetype last = caption.size() - 2;
    otherNumber[last] = caption[last] == u'9' ? u'8' : u'9';
    combo.setPlaceholderText(otherNumber);
    EXPECT_NE(Painted(combo), whole);
    combo.setPlaceholderText(caption);
    // Drawn as a chosen entry of the same text would be, not in the paler colour of a hint.
    combo.addItem(caption);
    combo.setCurrentIndex(combo.count() - 1);
    EXPECT_EQ(Painted(combo), whole);
    combo.removeItem(combo.count() - 1);
    combo.setCurrentIndex(-1);
  }
}

TEST_F(PlayerUseTest, TabFollowsTheScreenRowByRow) {
  frmMain& w = OpenWithSave();
  ChooseCharacter(0);
  w.lbWZ[0]->clicked();  // the picker takes part once shown
  const auto text = [&](int i) {
    return static_cast<QWidget*>(w.Text1[static_cast<std::size_t>(i)]);
  };
  const std::vector<std::pair<const char*, QWidget*>> expected{
      {"cbmyMan", w.cbmyMan},
      {"等级", text(0)},
      {"EXP", text(1)},
      {"武器等级", text(19)},
      {"cbWZ", w.cbWZ},
      {"生命", text(2)},
      {"/", text(3)},
      {"技", text(8)},
      {"力", text(4)},
      {"守", text(6)},
      {"速", text(9)},
      {"魔", text(5)},
      {"魔守", text(7)},
      {"运", text(10)},
      {"魔法 1", text(11)},
      {"/ 1", text(15)},
      {"头盔", w.cbZB[0]},
      {"魔法 2", text(12)},
      {"/ 2", text(16)},
      {"铠甲", w.cbZB[1]},
      {"魔法 3", text(13)},
      {"/ 3", text(17)},
      {"盾", w.cbZB[2]},
      {"魔法 4", text(14)},
      {"/ 4", text(18)},
      {"lstCurMan", w.lstCurMan},
      {"cbSavedFiles", w.cbSavedFiles},
      {"txtMyName", w.txtMyName},
      {"txtMoney", w.txtMoney},
  };
  w.cbmyMan->setFocus();
  for (std::size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i].second)
        << "after " << expected[i - 1].first << " expected " << expected[i].first;
  }
}

TEST_F(PlayerUseTest, NameBoxShowsTheNameAsStoredAfterASave) {
  const struct {
    const char* typed;
    const char* shown;
    // clang-format off
  } cases[] = {
      {"张三丰X", "张三"}, {"ABCD", "ABCD"}, {"AB", "AB  "}, {"阿X龙", "阿X "},
  };
  // clang-format on
  frmMain& w = OpenWithSave();
  ChooseCharacter(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    w.txtMyName->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(c.typed));
    QApplication::sendEvent(w.txtMyName, &commit);
    ASSERT_EQ(w.txtMyName->text(), QString::fromUtf8(c.typed));
    QTest::mouseClick(w.lbSave, Qt::LeftButton);
    ASSERT_EQ(messages.last(), QStringLiteral("保存完成"));
    EXPECT_EQ(w.txtMyName->text(), QString::fromUtf8(c.shown));
    // What choosing the file again shows.
    emit w.cbSavedFiles->activated(w.cbSavedFiles->currentIndex());
    EXPECT_EQ(w.txtMyName->text(), QString::fromUtf8(c.shown));
  }
}

TEST_F(PlayerUseTest, ANameThatIsNotSavedStaysAsTyped) {
  frmMain& w = OpenWithSave();
  ChooseCharacter(0);
  w.Text1[0]->setText(QStringLiteral("99999"));  // does not fit its field
  w.txtMyName->setText(QStringLiteral("ABCD"));
  QTest::mouseClick(w.lbSave, Qt::LeftButton);
  ASSERT_EQ(messages.last(), QStringLiteral("你输入的部分数值过大!"));
  EXPECT_EQ(w.txtMyName->text(), QStringLiteral("ABCD"));
}

}  // namespace
}  // namespace osv::test
