// The main window driven through its controls, on synthetic saves in a temporary program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <memory>

#include "catalogue/catalogue.h"
#include "savefile/codepage.h"
#include "savefile/layout.h"
#include "testsupport/gtest_support.h"
#include "testsupport/recording_messages.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
// Takes a roster index, which counts from 0, while the party bytes of a save count from 1. Party
// byte 1 is therefore RosterName(0), and byte 21 is RosterName(20).
QString RosterName(int index) { return Q(Roster()[static_cast<std::size_t>(index)]); }
std::string Gbk(std::string_view utf8) { return EncodeCp936(utf8); }

// The texts from top to bottom, so one comparison covers the number of lines, their order and
// their wording.
QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// The region is half open: end() is the offset just past its last byte. `bytes` must reach at
// least that far.
Bytes Slice(const Bytes& bytes, layout::Region region) {
  return Bytes(bytes.begin() + region.offset, bytes.begin() + region.end());
}

// Cuts one character's record out of a whole file, so a test can compare what was written without
// going through the window.
Bytes RecordBytes(const Bytes& file, int rosterIndex) {
  const auto at = static_cast<std::ptrdiff_t>(layout::RecordOffset(rosterIndex));
  return Bytes(file.begin() + at, file.begin() + at + layout::kRecordSize);
}

// Drives the window the way a user would and then checks the files on disk. The helpers work on
// `window`, so Open() has to come before them.
class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { window.reset(); }

  // Replaces an earlier window, whose references then dangle. Tests that loop over cases call it
  // in each round to start from a window with nothing chosen.
  frmMain& Open() {
    window = std::make_unique<frmMain>(messages, saves, folder.saveDir());
    window->show();
    return *window;
  }

  void ChooseFile(const QString& name) {
    const int index = window->cbSavedFiles->findText(name);
    // An ASSERT leaves this helper and not the test that called it, so after a missing name the
    // test goes on with the previous file.
    ASSERT_GE(index, 0) << name.toStdString() << " is not listed";
    window->cbSavedFiles->setCurrentIndex(index);
    // Emitted by hand, since a change of index from code does not count as a pick. It also goes
    // out when the index stays the same, which is how a test chooses the same file a second time.
    emit window->cbSavedFiles->activated(index);
  }

  void ChooseCharacter(int rosterIndex) {
    window->cbmyMan->setCurrentIndex(rosterIndex);
    emit window->cbmyMan->activated(rosterIndex);
  }

  // For the combo boxes whose pick edits a value: the armour lists and the rune picker.
  static void Pick(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  static void Click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }

  void ClickPartyLine(int row) {
    QListWidget* list = window->lstCurMan;
    // The rectangle is in the viewport's coordinates, so the click must go to the viewport and not
    // to the list itself. `row` must be an existing line.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // The three party labels share one array: 0 adds the chosen character, 1 removes the selected
  // line and 2 replaces it.
  void Add() { Click(window->lbManEditor[0]); }
  void Remove() { Click(window->lbManEditor[1]); }
  void Replace() { Click(window->lbManEditor[2]); }
  void Save() { Click(window->lbSave); }

  // Chinese characters have no key to press. The text is committed in one piece, as an input
  // method does it, and is cut to the box's limit like other typing.
  static void Type(QLineEdit* box, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
  }

  // Gives an empty string when nothing was shown, so a comparison fails cleanly instead of reading
  // the back of an empty list.
  QString LastMessage() const {
    return messages.shown.empty() ? QString() : messages.shown.back().text;
  }

  ProgramFolder folder;
  RecordingMessages messages;
  SaveRun saves;
  // Declared last, so the objects handed to it outlive it even without TearDown.
  std::unique_ptr<frmMain> window;
};

// ---------------------------------------------------------------------------------------------
// Load step and listing

TEST_F(MainWindowTest, LoadShowsTitleAndListsOnlyOrdinarySaveFilesUnchosen) {
  folder.Write("alpha.osv", SaveBytes(1));
  folder.Write("beta.osv", SaveBytes(2));
  folder.Write("notes.txt", SaveBytes(3));
  folder.Write(".hidden.osv", SaveBytes(4));
  folder.Write("gamma.osv.bak", SaveBytes(5));
  // A folder with a matching name, to show that the ending alone does not make an entry a save
  // file.
  fs::create_directory(folder.saveDir() / "folder.osv");

  // The order is the system's: take it from the same listing, filtered to the expected names.
  QStringList expected;
  for (const auto& entry : fs::directory_iterator(folder.saveDir())) {
    const std::string name = entry.path().filename().string();
    if (name == "alpha.osv" || name == "beta.osv") expected << Q(name);
  }

  frmMain& w = Open();
  QStringList listed;
  for (int i = 0; i < w.cbSavedFiles->count(); ++i) listed << w.cbSavedFiles->itemText(i);
  EXPECT_EQ(listed, expected);
  // No file is chosen at the start, although two are listed. The empty boxes below follow from
  // that.
  EXPECT_EQ(w.cbSavedFiles->currentIndex(), -1);
  EXPECT_TRUE(w.shownSave().empty());
  EXPECT_EQ(w.txtMyName->text(), QString());
  EXPECT_EQ(w.lstCurMan->count(), 0);
  EXPECT_TRUE(messages.shown.empty());

  EXPECT_EQ(w.lbMe->text(), QString::fromUtf8(settings::kAppTitle) + QStringLiteral(" 版本:") +
                                QString::number(settings::kVersionMajor) + "." +
                                QString::number(settings::kVersionMinor));
  // Appending an empty component gives the path a trailing separator, which the next line checks
  // directly.
  EXPECT_EQ(w.saveDir(), folder.path() / "save" / "");
  EXPECT_TRUE(w.saveDir().string().ends_with(fs::path::preferred_separator));
}

TEST_F(MainWindowTest, MissingOrEmptySaveFolderLeavesTheListEmpty) {
  for (const bool folderExists : {true, false}) {
    SCOPED_TRACE(folderExists ? "empty folder" : "no folder");
    // The second round removes the folder before the window is built, so construction itself has
    // to cope with the missing folder.
    if (!folderExists) fs::remove_all(folder.saveDir());
    frmMain& w = Open();
    EXPECT_EQ(w.cbSavedFiles->count(), 0);
    EXPECT_FALSE(w.lbMe->text().isEmpty());
    Save();
    EXPECT_EQ(LastMessage(), QStringLiteral("请打开存档"));
  }
}

TEST_F(MainWindowTest, ControlsStandWhereTheDesignPutsThem) {
  frmMain& w = Open();
  EXPECT_EQ(w.size(), QSize(537, 297));
  // Rectangles are x, y, width and height inside the window. The arrays are sampled at a few of
  // their indices, not checked in full.
  const struct {
    const char* name;
    QWidget* widget;
    QRect geometry;
    // clang-format off
  } cases[] = {
      {"cbSavedFiles", w.cbSavedFiles, {9, 267, 109, 20}},
      {"txtMyName", w.txtMyName, {180, 267, 82, 19}},
      {"txtMoney", w.txtMoney, {300, 267, 82, 19}},
      {"lbSave", w.lbSave, {396, 270, 31, 19}},
      {"cbmyMan", w.cbmyMan, {102, 48, 82, 20}},
      {"Text1(0)", w.Text1[0], {225, 48, 43, 19}},
      {"Text1(6)", w.Text1[6], {225, 105, 43, 19}},
      {"Text1(14)", w.Text1[14], {141, 219, 43, 19}},
      {"Text1(18)", w.Text1[18], {198, 219, 43, 19}},
      {"Text1(19)", w.Text1[19], {429, 48, 43, 19}},
      {"lbWZ(0)", w.lbWZ[0], {429, 72, 97, 19}},
      {"lbWZ(3)", w.lbWZ[3], {429, 135, 97, 19}},
      {"cbZB(0)", w.cbZB[0], {276, 156, 67, 20}},
      {"cbZB(2)", w.cbZB[2], {276, 198, 67, 20}},
      {"cbWZ", w.cbWZ, {-9, 243, 97, 20}},
      {"lstCurMan", w.lstCurMan, {369, 174, 133, 76}},
      {"lbMe", w.lbMe, {12, 9, 469, 19}},
      {"lbItemEditor", w.lbItemEditor, {264, 237, 79, 16}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;

  // Captions with the position of their top left corner; the size is left out.
  const struct {
    int index;
    const char* caption;
    QPoint at;
    // clang-format off
  } captions[] = {{0, "等级", {189, 51}},  {12, "金钱", {270, 270}},    {17, "/", {186, 222}},
                  {22, "左手纹章", {366, 135}}, {27, "盾", {243, 201}}};
  // clang-format on
  for (const auto& c : captions) {
    ASSERT_NE(w.Label1[static_cast<std::size_t>(c.index)], nullptr) << c.index;
    EXPECT_EQ(w.Label1[static_cast<std::size_t>(c.index)]->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(w.Label1[static_cast<std::size_t>(c.index)]->pos(), c.at) << c.index;
  }
  // These two places in the array hold no label, so code that walks Label1 has to expect null.
  EXPECT_EQ(w.Label1[23], nullptr);
  EXPECT_EQ(w.Label1[24], nullptr);
  EXPECT_EQ(w.lbManEditor[1]->pos(), QPoint(513, 204));
  EXPECT_EQ(w.lbSave->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(w.txtMoney->palette().color(QPalette::Base), QColor(255, 192, 128));
  // The picker has a place in the table above but stays hidden until a rune slot is clicked.
  EXPECT_FALSE(w.cbWZ->isVisible());
  // One entry for each catalogue number, so the index in a list is the number itself. The armour
  // and rune bytes are stored and read back on that basis.
  EXPECT_EQ(w.cbmyMan->count(), static_cast<int>(kRosterCount));
  EXPECT_EQ(w.cbWZ->count(), static_cast<int>(kRuneCount));
  EXPECT_EQ(w.cbZB[1]->count(), static_cast<int>(kGearCount));
}

TEST_F(MainWindowTest, ItemEditorLinkWithoutAChosenFileAsksForOne) {
  folder.Write("a.osv", SaveBytes(1));
  frmMain& w = Open();
  Click(w.lbItemEditor);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("先打开存档文件"));
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
  EXPECT_TRUE(w.isVisible());
  // The link must stop after the message; an editor opened all the same would be the active modal
  // widget.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, ItemEditorLinkOpensTheEditorOnTheChosenFileInPlaceOfTheWindow) {
  folder.Write("a.osv", SaveBytes(1));
  folder.Write("b.osv", SaveBytes(2));
  frmMain& w = Open();
  ChooseFile("b.osv");
  bool editorOpened = false;
  bool windowHiddenMeanwhile = false;
  // The click below does not return while the editor is open, so what can be seen in the meantime
  // has to be checked from a queued call. It must be queued before the click.
  QTimer::singleShot(0, [&] {
    auto* editor = qobject_cast<frmItemEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    editorOpened = true;
    windowHiddenMeanwhile = !w.isVisible();
    // Closing the editor ends its modal loop, and the Click further down can then return.
    Click(editor->lbClose);
  });
  Click(w.lbItemEditor);
  // A failure inside the queued call leaves just that call. This flag makes sure it really got as
  // far as the editor.
  EXPECT_TRUE(editorOpened);
  EXPECT_TRUE(windowHiddenMeanwhile);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(messages.shown.empty()) << LastMessage().toStdString();
  EXPECT_EQ(folder.Read("b.osv"), SaveBytes(2).bytes);
}

// ---------------------------------------------------------------------------------------------
// Choosing a save file

TEST_F(MainWindowTest, ChoosingAFileShowsItsNameMoneyAndParty) {
  // Each row gives raw bytes and the text they should turn into. A zero byte ends the name, so the
  // bytes 0, X, Y, Z give an empty one. A zero also ends the party: {1, 2, 0, 7, 7, 7} has two
  // members. Number 82 lies beyond the roster and is shown as a number, while 81 and 80 carry the
  // same name.
  const struct {
    const char* label;
    std::string nameBytes;
    QString name;
    std::int32_t money;
    QString moneyText;
    std::array<std::uint8_t, 6> party;
    QStringList lines;
    // clang-format off
  } cases[] = {
      {"two members", std::string("AB\0\0", 4), "AB", 12345, "12345", {1, 2, 0, 7, 7, 7},
       {RosterName(0), RosterName(1)}},
      {"empty name and party", std::string("\0XYZ", 4), "", -1, "-1", {0, 5, 5, 5, 5, 5}, {}},
      {"four letters, lowest money", "ABCD", "ABCD", INT32_MIN, "-2147483648",
       {82, 81, 80, 0, 1, 1}, {"82", QStringLiteral("乔伊"), QStringLiteral("乔伊")}},
      {"two Chinese characters, six members", Gbk("阿龙"), QStringLiteral("阿龙"), 0, "0",
       {1, 2, 3, 4, 5, 6},
       {RosterName(0), RosterName(1), RosterName(2), RosterName(3), RosterName(4),
        RosterName(5)}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SaveBytes save(42);
    save.name(c.nameBytes).money(c.money).party(c.party);
    // The byte straight after the party field. It matters most in the six-member row, where no
    // zero ends the list and a reader that went too far would add a seventh line.
    save.bytes[layout::kPartyBytes.end()] = 9;  // a seventh byte is never read
    folder.Write("case.osv", save);
    frmMain& w = Open();
    ChooseFile("case.osv");
    EXPECT_EQ(w.shownSave(), folder.path() / "save" / "case.osv");
    EXPECT_EQ(w.txtMyName->text(), c.name);
    EXPECT_EQ(w.txtMoney->text(), c.moneyText);
    EXPECT_EQ(Lines(w.lstCurMan), c.lines);
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST_F(MainWindowTest, ChoosingAFileAgainReadsItAgainAndDropsEdits) {
  folder.Write("a.osv", SaveBytes(1).name("Ann\0").money(10).party({1, 2, 0, 0, 0, 0}));
  folder.Write("b.osv", SaveBytes(2).name("Bob\0").money(20).party({3, 0, 0, 0, 0, 0}));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(5);
  w.txtMyName->setText("Zed");
  Add();
  // Proves that the edit took effect; otherwise the drop back to 2 after the second reading would
  // show nothing.
  ASSERT_EQ(w.lstCurMan->count(), 3);
  // The same entry as before, so the index does not change and the pick alone has to trigger the
  // new reading.
  ChooseFile("a.osv");
  EXPECT_EQ(w.txtMyName->text(), "Ann");
  EXPECT_EQ(w.lstCurMan->count(), 2);
  ChooseFile("b.osv");
  EXPECT_EQ(w.txtMyName->text(), "Bob");
  EXPECT_EQ(w.txtMoney->text(), "20");
  EXPECT_EQ(Lines(w.lstCurMan), QStringList{RosterName(2)});
  EXPECT_EQ(w.shownSave().filename(), "b.osv");
}

// ---------------------------------------------------------------------------------------------
// A folder or save file named on the command line or dropped onto the window

QStringList Listed(const QComboBox* combo) {
  QStringList names;
  for (int i = 0; i < combo->count(); ++i) names << combo->itemText(i);
  // Callers therefore give their expected names in sorted order.
  names.sort();  // the system's order is its own
  return names;
}

TEST_F(MainWindowTest, ANamedSaveFileIsListedWithItsFolderAndChosenAsAPickWould) {
  folder.Write("a.osv", SaveBytes(1).name("Ann\0"));
  ProgramFolder elsewhere;
  const fs::path other = elsewhere.saveDir();
  elsewhere.Write("x.osv", SaveBytes(2).name("Xia\0"));
  elsewhere.Write(
      "y.osv",
      SaveBytes(3).name("Yan\0").money(77).party({2, 0, 0, 0, 0, 0}).record(4, SampleRecord(7)));
  frmMain& w = Open();
  // Chosen in a window that has no file yet. The choice has to carry over, so that naming y.osv
  // also fills the sheet with record 4.
  ChooseCharacter(4);

  EXPECT_TRUE(w.ShowSaves(other / "y.osv"));
  // Naming a file moves the window to that file's folder, and later picks from the list are looked
  // up there.
  EXPECT_EQ(w.saveDir(), other / "");
  EXPECT_EQ(Listed(w.cbSavedFiles), (QStringList{"x.osv", "y.osv"}));
  EXPECT_EQ(w.cbSavedFiles->currentText(), "y.osv");
  EXPECT_EQ(w.shownSave(), other / "y.osv");
  EXPECT_EQ(w.txtMyName->text(), "Yan");
  EXPECT_EQ(w.txtMoney->text(), "77");
  EXPECT_EQ(Lines(w.lstCurMan), QStringList{RosterName(1)});
  const std::int16_t level = SampleRecord(7).word(CharacterRecord::Word::Level);
  // The level comes from record 4 of y.osv, which shows that the character chosen earlier was read
  // from the new file.
  EXPECT_EQ(w.Text1[0]->text(), QString::number(level));

  // The shown save keeps its entry when its folder is named again; a folder without it clears
  // the screen, so that no command acts on a file the list does not show.
  EXPECT_TRUE(w.ShowSaves(other));
  EXPECT_EQ(w.cbSavedFiles->currentText(), "y.osv");
  EXPECT_TRUE(w.ShowSaves(folder.saveDir()));
  EXPECT_EQ(Listed(w.cbSavedFiles), QStringList{"a.osv"});
  EXPECT_EQ(w.cbSavedFiles->currentIndex(), -1);
  EXPECT_TRUE(w.shownSave().empty());
  EXPECT_EQ(w.txtMyName->text(), "");
  EXPECT_EQ(w.lstCurMan->count(), 0);
  // The window is still usable after the screen was cleared, and the file is found in the folder
  // named last.
  ChooseFile("a.osv");
  EXPECT_EQ(w.txtMyName->text(), "Ann");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, APathThatCannotBeListedIsReportedAndChangesNothing) {
  folder.Write("a.osv", SaveBytes(1).name("Ann\0"));
  folder.Write("notes.txt", SaveBytes(2));
  frmMain& w = Open();
  ChooseFile("a.osv");
  // An existing file with the wrong ending, a path that does not exist, and an empty path.
  const fs::path cases[] = {folder.saveDir() / "notes.txt", folder.path() / "missing.osv", ""};
  for (const fs::path& given : cases) {
    SCOPED_TRACE(given.string());
    // Cleared in each round so that the count of 1 belongs to this path.
    messages.shown.clear();
    EXPECT_FALSE(w.ShowSaves(given));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(Q(given.string())))
        << messages.last().toStdString();
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    // From here on, everything must be as it was before the call: folder, list, chosen entry,
    // shown file and values. A window that switched folders first and checked afterwards would
    // fail here.
    EXPECT_EQ(w.saveDir(), folder.saveDir() / "");
    EXPECT_EQ(Listed(w.cbSavedFiles), QStringList{"a.osv"});
    EXPECT_EQ(w.cbSavedFiles->currentText(), "a.osv");
    EXPECT_EQ(w.shownSave(), folder.saveDir() / "a.osv");
    EXPECT_EQ(w.txtMyName->text(), "Ann");
  }
}

// Drags `urls` onto the window and drops them; returns whether the window took the drag.
bool Drop(frmMain& w, const QList<QUrl>& urls) {
  // Both events point to this object without owning it, so it has to live until the drop is done.
  QMimeData data;
  data.setUrls(urls);
  const QPoint at(200, 100);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  // A real drag that is refused on entering is not followed by a drop, so the helper stops here as
  // well.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  return drop.isAccepted();
}

TEST_F(MainWindowTest, ADroppedSaveFileIsChosenAsANamedOneIs) {
  ProgramFolder elsewhere;
  const fs::path other = elsewhere.saveDir();
  elsewhere.Write("x.osv", SaveBytes(2).name("Xia\0"));
  frmMain& w = Open();
  const QUrl x = QUrl::fromLocalFile(Q((other / "x.osv").string()));
  // Both refused drags come before the good one, and the empty shownSave() below shows that they
  // left nothing behind.
  EXPECT_FALSE(Drop(w, {x, x}));  // one file at a time
  EXPECT_FALSE(Drop(w, {QUrl("https://example.com/x.osv")}));
  EXPECT_TRUE(w.shownSave().empty());

  EXPECT_TRUE(Drop(w, {x}));
  EXPECT_EQ(w.saveDir(), other / "");
  EXPECT_EQ(w.cbSavedFiles->currentText(), "x.osv");
  EXPECT_EQ(w.txtMyName->text(), "Xia");
  EXPECT_TRUE(messages.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// Character sheet

TEST_F(MainWindowTest, CharacterChosenBeforeAFileIsShownOnceAFileIsChosen) {
  folder.Write("a.osv", SaveBytes(1).record(3, SampleRecord(3)));
  frmMain& w = Open();
  ChooseCharacter(3);
  // The choice already fixes where the record lies, although there is no file to read it from. The
  // boxes and the rune numbers stay empty until then.
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(3));
  EXPECT_EQ(w.Text1[0]->text(), QString());
  EXPECT_EQ(w.runeStoredNumber(0), "");

  ChooseFile("a.osv");
  // The sample records differ by their number: record 3 has level 10 + 3 and a second value of
  // 1000 + 3. The later tests use the level to tell whose record is on the screen.
  EXPECT_EQ(w.Text1[0]->text(), "13");
  EXPECT_EQ(w.Text1[1]->text(), "1003");
}

TEST_F(MainWindowTest, AnotherFileShowsTheSameCharacterFromThatFile) {
  folder.Write("a.osv", SaveBytes(1).record(80, SampleRecord(1)));
  folder.Write("b.osv", SaveBytes(2).record(80, SampleRecord(2)));
  frmMain& w = Open();
  ChooseFile("a.osv");
  // Position 0 stands for no character chosen yet; with a file alone the sheet stays empty.
  EXPECT_EQ(w.recordPos(), 0);
  EXPECT_EQ(w.Text1[0]->text(), QString());
  ChooseCharacter(80);
  // Index 80 is the last of the roster. The offset is written out as a number, so a change to the
  // layout's arithmetic is noticed here.
  EXPECT_EQ(w.recordPos(), 5540);
  EXPECT_EQ(w.Text1[0]->text(), "11");
  // An unsaved edit, which the change of file must drop: the box shows 12 from b.osv and not 99.
  w.Text1[0]->setText("99");
  ChooseFile("b.osv");
  EXPECT_EQ(w.Text1[0]->text(), "12");
  EXPECT_EQ(w.cbmyMan->currentIndex(), 80);
}

TEST_F(MainWindowTest, SheetShowsEveryFieldOfTheRecord) {
  CharacterRecord record = SampleRecord(0);
  record.setWord(CharacterRecord::Word::Level, -1);    // stored 0xFFFF
  record.setWord(CharacterRecord::Word::Exp, -25536);  // stored 0x9C40
  // A magic pair holds two numbers of four bits in one byte. 0x3A is 58, or 3 * 16 + 10, and shows
  // as 3 and 10; 0xFF shows as 15 and 15.
  record.setMagicPair(0, 0x3A);
  record.setMagicPair(3, 0xFF);
  record.setRune(0, 0);
  record.setRune(1, 106);
  record.setRune(2, 32);
  // Beyond the rune list, so the label shows a caption made for the number instead of a name.
  record.setRune(3, 200);
  record.setArmour(0, 0);
  record.setArmour(1, 31);
  // The highest number the armour list knows; the next test uses 88 as one it does not.
  record.setArmour(2, 87);
  folder.Write("a.osv", SaveBytes(7).record(5, record));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(5);

  // In the order of Text1. Boxes 11 to 14 hold the left halves of the four magic pairs and 15 to
  // 18 the right halves, so pair 0 is found in boxes 11 and 15. Box 19 is the weapon level.
  const QStringList expected{"-1", "-25536", "200", "300", "20",
                             "30", "40",     "50",  "60",  "70",
                             "80", "3",      "1",   "2",   "15",
                             "10", "2",      "3",   "15",  QString::number(record.weaponLevel())};
  QStringList shown;
  for (QLineEdit* box : w.Text1) shown << box->text();
  EXPECT_EQ(shown, expected);

  EXPECT_EQ(w.lbWZ[0]->text(), QStringLiteral("[没有装备]"));
  EXPECT_EQ(w.lbWZ[1]->text(), QStringLiteral("假的封印球"));
  EXPECT_EQ(w.lbWZ[2]->text(), Q(RuneList()[32]));
  EXPECT_EQ(w.lbWZ[3]->text(), Q(RuneCaption(200)));
  EXPECT_EQ(w.runeStoredNumber(2), "32");
  EXPECT_EQ(w.runeStoredNumber(3), "200");

  EXPECT_EQ(w.cbZB[0]->currentText(), QStringLiteral("[没有]"));
  EXPECT_EQ(w.cbZB[1]->currentIndex(), 31);
  EXPECT_EQ(w.cbZB[1]->currentText(), Q(GearList()[31]));
  EXPECT_EQ(w.cbZB[2]->currentIndex(), 87);
}

TEST_F(MainWindowTest, UnlistedArmourIsShownAsUnknownAndKeptUntilAnEntryIsPicked) {
  CharacterRecord record = SampleRecord(0);
  record.setArmour(0, 200);
  record.setArmour(2, 88);
  folder.Write("a.osv", SaveBytes(7).record(2, record));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(2);
  // No entry is selected, and the placeholder names the stored number in its stead. Index -1 must
  // not be taken for a value when saving.
  EXPECT_EQ(w.cbZB[0]->currentIndex(), -1);
  EXPECT_EQ(w.cbZB[0]->placeholderText(), Q(UnlistedGearCaption(200)));
  EXPECT_EQ(w.cbZB[2]->placeholderText(), Q(UnlistedGearCaption(88)));

  Save();
  EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  // The whole record comes back unchanged, with 200 and 88 still in their armour bytes.
  EXPECT_EQ(RecordBytes(folder.Read("a.osv"), 2),
            Bytes(record.bytes().begin(), record.bytes().end()));

  Pick(w.cbZB[0], 5);
  Save();
  const Bytes saved = RecordBytes(folder.Read("a.osv"), 2);
  EXPECT_EQ(saved[CharacterRecord::kArmourOffset], 5);
  // Picking an entry in the first list replaces the 200 there and leaves the other unknown number
  // alone.
  EXPECT_EQ(saved[CharacterRecord::kArmourOffset + 2], 88);

  // A character with listed armour clears the unknown mark.
  folder.Write("a.osv", SaveBytes(7).record(2, record).record(3, SampleRecord(1)));
  // The file is not chosen again after it was rewritten: choosing a character reads its record
  // from the disk.
  ChooseCharacter(3);
  EXPECT_EQ(w.cbZB[2]->currentIndex(), SampleRecord(1).armour(2));
  ChooseCharacter(2);
  // Back at the first record, the mark has to return. Between the two choices the list had a
  // normal selection.
  EXPECT_EQ(w.cbZB[0]->currentIndex(), -1);
  EXPECT_EQ(w.cbZB[0]->placeholderText(), Q(UnlistedGearCaption(200)));
}

TEST_F(MainWindowTest, BoxesLimitWhatCanBeTyped) {
  folder.Write("a.osv", SaveBytes(1).money(INT32_MIN).record(0, SampleRecord(0)));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(0);

  QLineEdit* magic = w.Text1[11];
  magic->clear();
  QTest::keyClicks(magic, "123");
  // Two digits are enough, as half a pair goes no higher than 15. The limit alone would still let
  // 16 to 99 through, and saving has to catch those.
  EXPECT_EQ(magic->text(), "12");

  QLineEdit* weaponLevel = w.Text1[19];
  const QString before = weaponLevel->text();
  // Typing must change nothing here; the box is for display.
  QTest::keyClicks(weaponLevel, "9");
  EXPECT_EQ(weaponLevel->text(), before);
  EXPECT_TRUE(weaponLevel->isReadOnly());

  QLineEdit* attribute = w.Text1[4];
  attribute->clear();
  QTest::keyClicks(attribute, "1234567");
  // The attribute boxes set no such limit on length. Whether the number fits its byte is decided
  // when saving.
  EXPECT_EQ(attribute->text(), "1234567");

  w.txtMyName->clear();
  Type(w.txtMyName, QStringLiteral("阿龙小明王"));
  // Five characters are committed and four stay.
  EXPECT_EQ(w.txtMyName->text(), QStringLiteral("阿龙小明"));

  // The read money is shown whole, longer than the six characters the user may type.
  EXPECT_EQ(w.txtMoney->text(), "-2147483648");
  // Puts the cursor at the end without selecting, since typing over a selection would replace the
  // text.
  w.txtMoney->end(false);
  QTest::keyClicks(w.txtMoney, "9");
  // The text already has 11 characters, more than typing may reach, so the digit is refused.
  // Deleting must still work and takes one character off.
  EXPECT_EQ(w.txtMoney->text(), "-2147483648");
  QTest::keyClick(w.txtMoney, Qt::Key_Backspace);
  EXPECT_EQ(w.txtMoney->text(), "-214748364");
  w.txtMoney->clear();
  QTest::keyClicks(w.txtMoney, "1234567");
  EXPECT_EQ(w.txtMoney->text(), "123456");
}

// ---------------------------------------------------------------------------------------------
// Rune picker

TEST_F(MainWindowTest, RuneSlotClickBeforeAnyRecordDoesNothing) {
  folder.Write("a.osv", SaveBytes(1));
  frmMain& w = Open();
  ChooseFile("a.osv");
  Click(w.lbWZ[2]);
  EXPECT_FALSE(w.cbWZ->isVisible());
  EXPECT_EQ(w.runeSlot(), 0);
  // The picker stays at its starting place: with no record read, there is no rune to edit.
  EXPECT_EQ(w.cbWZ->pos(), QPoint(-9, 243));
}

TEST_F(MainWindowTest, RunePickerCoversTheClickedSlotAndWritesOnlyThatSlot) {
  CharacterRecord record = SampleRecord(0);
  record.setRune(0, 0);
  record.setRune(1, 17);
  record.setRune(2, 32);
  record.setRune(3, 90);
  folder.Write("a.osv", SaveBytes(1).record(1, record).record(2, SampleRecord(2)));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(1);

  Click(w.lbWZ[0]);
  EXPECT_TRUE(w.cbWZ->isVisible());
  EXPECT_EQ(w.runeSlot(), 0);
  // The picker lies exactly over the label it edits, and its position is how the user sees which
  // slot is meant.
  EXPECT_EQ(w.cbWZ->pos(), w.lbWZ[0]->pos());
  EXPECT_EQ(w.cbWZ->size(), QSize(97, 20));
  EXPECT_EQ(w.cbWZ->currentText(), QStringLiteral("[没有装备]"));
  // The click places the closed field. Its list does not drop down by itself.
  EXPECT_FALSE(w.cbWZ->view()->isVisible());

  Click(w.lbWZ[2]);
  EXPECT_EQ(w.runeSlot(), 2);
  // The slots stand 21 pixels apart, starting at 72: 72 + 2 * 21 = 114 for slot 2, and 135 for
  // slot 3.
  EXPECT_EQ(w.cbWZ->pos(), QPoint(429, 114));
  EXPECT_EQ(w.cbWZ->currentIndex(), 32);

  Pick(w.cbWZ, 12);
  EXPECT_EQ(w.lbWZ[2]->text(), Q(RuneList()[12]));
  // The pick goes to the label and to the stored number together. The neighbours keep 17 and 90,
  // so the slot number, not the list, decides what is written.
  EXPECT_EQ(w.runeStoredNumber(2), "12");
  EXPECT_EQ(w.runeStoredNumber(1), "17");
  EXPECT_EQ(w.runeStoredNumber(3), "90");
  EXPECT_EQ(w.lbWZ[3]->text(), Q(RuneList()[90]));
  // The picker stays open after a pick, ready for another choice in the same slot.
  EXPECT_TRUE(w.cbWZ->isVisible());
  EXPECT_EQ(w.cbWZ->pos(), QPoint(429, 114));

  Click(w.lbWZ[3]);
  EXPECT_EQ(w.cbWZ->pos(), QPoint(429, 135));
  EXPECT_EQ(w.cbWZ->currentIndex(), 90);

  Save();
  // Read from the disk: the picked number is the rune byte itself, at the offset of slot 2.
  EXPECT_EQ(RecordBytes(folder.Read("a.osv"), 1)[CharacterRecord::kRuneOffset + 2], 12);

  ChooseCharacter(2);
  // Choosing another character closes the picker; left open, it would still show a rune of the
  // previous one.
  EXPECT_FALSE(w.cbWZ->isVisible());
}

TEST_F(MainWindowTest, RuneBeyondTheListKeepsItsNumberAndSelectsNothing) {
  CharacterRecord record = SampleRecord(0);
  record.setRune(1, 250);
  folder.Write("a.osv", SaveBytes(1).record(0, record));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(0);
  Click(w.lbWZ[1]);
  EXPECT_TRUE(w.cbWZ->isVisible());
  // The picker opens with nothing selected, because 250 has no entry. Just opening it must not
  // count as a pick, so the save below keeps 250.
  EXPECT_EQ(w.cbWZ->currentIndex(), -1);
  Save();
  EXPECT_EQ(RecordBytes(folder.Read("a.osv"), 0)[CharacterRecord::kRuneOffset + 1], 250);
}

// ---------------------------------------------------------------------------------------------
// Party editor

class PartyTest : public MainWindowTest {
 protected:
  // `party` holds the stored bytes, which are roster index plus 1, with 0 ending the list.
  // Afterwards the file is chosen, but no character and no line is.
  frmMain& OpenWithParty(std::array<std::uint8_t, 6> party) {
    folder.Write("p.osv", SaveBytes(3).party(party));
    frmMain& w = Open();
    ChooseFile("p.osv");
    return w;
  }
};

TEST_F(PartyTest, AddAppendsTheChosenCharacterUpToSix) {
  // Five members, so the first Add fills the last place and the second one is refused with a
  // message.
  frmMain& w = OpenWithParty({1, 2, 3, 4, 5, 0});
  ChooseCharacter(10);
  Add();
  EXPECT_EQ(w.lstCurMan->count(), 6);
  EXPECT_EQ(w.lstCurMan->item(5)->text(), RosterName(10));
  EXPECT_TRUE(messages.shown.empty());

  Add();
  EXPECT_EQ(w.lstCurMan->count(), 6);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("只能使用6个角色哦,^_^"));
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
}

TEST_F(PartyTest, AddWithoutAChosenCharacterChangesNothing) {
  frmMain& w = OpenWithParty({1, 0, 0, 0, 0, 0});
  // No character is chosen yet, and the command is ignored without a message.
  Add();
  EXPECT_EQ(Lines(w.lstCurMan), QStringList{RosterName(0)});
  ChooseCharacter(0);
  Add();
  // The same character may stand in the party twice.
  EXPECT_EQ(Lines(w.lstCurMan), (QStringList{RosterName(0), RosterName(0)}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PartyTest, RemoveNeedsASelectedLineAndLeavesTheLastMember) {
  frmMain& w = OpenWithParty({1, 2, 3, 0, 0, 0});
  Remove();
  EXPECT_EQ(w.lstCurMan->count(), 3);
  ClickPartyLine(0);
  Remove();
  EXPECT_EQ(Lines(w.lstCurMan), (QStringList{RosterName(1), RosterName(2)}));
  Remove();  // the removal left no line selected
  EXPECT_EQ(w.lstCurMan->count(), 2);
  ClickPartyLine(1);
  Remove();
  // One member is left and its line is selected, so the refusal cannot be blamed on a missing
  // selection. The party must not become empty.
  ClickPartyLine(0);
  Remove();
  EXPECT_EQ(Lines(w.lstCurMan), QStringList{RosterName(1)});

  Save();
  // RosterName(1) is stored as 2, and the places behind it are filled with zeros.
  EXPECT_EQ(Slice(folder.Read("p.osv"), layout::kPartyBytes), (Bytes{2, 0, 0, 0, 0, 0}));
}

TEST_F(PartyTest, ReplaceNeedsALineAndACharacter) {
  frmMain& w = OpenWithParty({1, 2, 3, 0, 0, 0});
  ChooseCharacter(20);
  Replace();  // no line selected
  EXPECT_EQ(w.lstCurMan->item(1)->text(), RosterName(1));

  ClickPartyLine(1);
  // Needed again: the click on the line has just made that line's own character the chosen one.
  ChooseCharacter(20);
  Replace();
  EXPECT_EQ(Lines(w.lstCurMan), (QStringList{RosterName(0), RosterName(20), RosterName(2)}));
  Save();
  // Index 20 is stored as 21. The other two members keep their places.
  EXPECT_EQ(Slice(folder.Read("p.osv"), layout::kPartyBytes), (Bytes{1, 21, 3, 0, 0, 0}));
}

TEST_F(PartyTest, PartyLabelsAreRedWhileAButtonIsHeld) {
  frmMain& w = OpenWithParty({1, 0, 0, 0, 0, 0});
  const QColor rest = w.palette().color(QPalette::ButtonText);
  // The left clicks in this loop do run the commands, but each has nothing to do here: no
  // character is chosen to add or to put in, and the only member may not be removed.
  for (LabelButton* label : w.lbManEditor) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), rest);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      QTest::mousePress(label, button);
      EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
      QTest::mouseRelease(label, button);
      EXPECT_EQ(label->palette().color(QPalette::WindowText), rest);
    }
  }
  EXPECT_EQ(w.lstCurMan->count(), 1);  // no command ran for the right button or the "-" on one
}

TEST_F(PartyTest, ClickingALineChoosesExactlyThatLinesCharacter) {
  // Records 79 and 80 belong to two characters with the same name and have levels 17 and 18, so
  // the level box shows which of them was found. A search by name would give the same one twice.
  folder.Write("p.osv", SaveBytes(3)
                            .party({5, 81, 80, 82, 0, 0})
                            .record(4, SampleRecord(4))
                            .record(79, SampleRecord(7))
                            .record(80, SampleRecord(8)));
  frmMain& w = Open();
  ChooseFile("p.osv");
  EXPECT_EQ(Lines(w.lstCurMan),
            (QStringList{RosterName(4), QStringLiteral("乔伊"), QStringLiteral("乔伊"), "82"}));

  ClickPartyLine(0);
  EXPECT_EQ(w.cbmyMan->currentIndex(), 4);
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(4));
  EXPECT_EQ(w.Text1[0]->text(), "14");

  ClickPartyLine(1);  // byte 81: the second of the two equal names
  EXPECT_EQ(w.cbmyMan->currentIndex(), 80);
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(80));
  EXPECT_EQ(w.Text1[0]->text(), "18");

  ClickPartyLine(2);
  EXPECT_EQ(w.cbmyMan->currentIndex(), 79);
  EXPECT_EQ(w.Text1[0]->text(), "17");

  // The sheet keeps the record of the line clicked before, so the chosen character and the shown
  // record differ from here on.
  ClickPartyLine(3);  // beyond the roster: no choice, the sheet stays
  EXPECT_EQ(w.cbmyMan->currentIndex(), -1);
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(79));
  EXPECT_EQ(w.Text1[0]->text(), "17");
  // With index -1 there is no character to add, even though a line is selected and a sheet is
  // shown.
  Add();
  EXPECT_EQ(w.lstCurMan->count(), 4);
  EXPECT_TRUE(messages.shown.empty());
}

// A press on one line and a release on another chooses nothing; the highlight goes back to the
// chosen line, which "-" then removes (it removed the highlighted one).
TEST_F(PartyTest, APressAndAReleaseOnDifferentLinesLeaveTheHighlightOnTheChosenLine) {
  frmMain& w = OpenWithParty({1, 2, 3, 0, 0, 0});
  ClickPartyLine(1);
  QListWidget* list = w.lstCurMan;
  const QPoint first = list->visualItemRect(list->item(0)).center();
  const QPoint last = list->visualItemRect(list->item(2)).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first);
  // A move is caused by no button, hence NoButton, while the held left button turns it into a
  // drag. On the way the list's own handling may shift the highlight.
  QMouseEvent drag(QEvent::MouseMove, QPointF(last), list->viewport()->mapToGlobal(QPointF(last)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drag);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, last);
  // Runs whatever the release has left in the event queue before the highlight is read.
  QApplication::processEvents();
  // The current row, the selected line and the character box must agree. The removal below would
  // otherwise take a line other than the one the user chose.
  EXPECT_EQ(list->currentRow(), 1);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->row(list->selectedItems().front()), 1);
  EXPECT_EQ(w.cbmyMan->currentIndex(), 1);
  Remove();
  EXPECT_EQ(Lines(list), (QStringList{RosterName(0), RosterName(2)}));
}

// ---------------------------------------------------------------------------------------------
// Save command

TEST_F(MainWindowTest, SaveWithoutAChosenFileAsksForOne) {
  folder.Write("a.osv", SaveBytes(1));
  frmMain& w = Open();
  ChooseCharacter(0);
  w.txtMyName->setText("X");
  Save();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("请打开存档"));
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
  // Equal seeds give equal bytes, so the original can be built again for the comparison. The file
  // in the list must not be written just because it is the only one.
  EXPECT_EQ(folder.Read("a.osv"), SaveBytes(1).bytes);
}

TEST_F(MainWindowTest, SaveWritesRecordNameMoneyAndParty) {
  const SaveBytes original =
      SaveBytes(5).name("Old\0").money(100).party({1, 2, 3, 0, 0, 0}).record(7, SampleRecord(7));
  folder.Write("a.osv", original);
  frmMain& w = Open();
  ChooseFile("a.osv");
  ClickPartyLine(0);
  ChooseCharacter(7);
  w.Text1[0]->setText("50");
  // Hexadecimal notation is accepted in a number box; this is 255, the highest value that fits an
  // attribute byte.
  w.Text1[4]->setText("&HFF");
  w.Text1[11]->setText("1");
  w.Text1[15]->setText("20");  // the right number carries: 1 * 16 + 20 = 0x24
  w.txtMyName->setText("Al");
  w.txtMoney->setText("-7");
  Remove();
  Save();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("保存完成"));
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);

  const Bytes saved = folder.Read("a.osv");
  // Starts from the record as it was and changes just the edited fields, so the comparison also
  // shows that the rest of the record was kept.
  CharacterRecord expected = SampleRecord(7);
  expected.setWord(CharacterRecord::Word::Level, 50);
  expected.setAttribute(CharacterRecord::Attribute::Power, 255);
  expected.setMagicPair(0, 0x24);
  EXPECT_EQ(RecordBytes(saved, 7), Bytes(expected.bytes().begin(), expected.bytes().end()));
  // The name field is four bytes long, and a shorter name is filled up with spaces.
  EXPECT_EQ(Slice(saved, layout::kHeroNameField), (Bytes{'A', 'l', ' ', ' '}));
  // Four bytes with the lowest first: -7 is 0xFFFFFFF9.
  EXPECT_EQ(Slice(saved, layout::kMoneyField), (Bytes{0xF9, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(saved, layout::kPartyBytes), (Bytes{2, 3, 0, 0, 0, 0}));

  // The next read shows what was written.
  ChooseFile("a.osv");
  // The box now shows 2 and its partner 4, not the 1 and 20 that were typed: the carry has become
  // part of the stored byte 0x24.
  EXPECT_EQ(w.Text1[11]->text(), "2");
  EXPECT_EQ(w.Text1[15]->text(), "4");
}

TEST_F(MainWindowTest, SaveWithoutACharacterStillWritesNameAndMoney) {
  folder.Write("a.osv", SaveBytes(5).name("Old\0").money(100).party({1, 0, 0, 0, 0, 0}));
  frmMain& w = Open();
  ChooseFile("a.osv");
  w.txtMyName->clear();
  // Two Chinese characters take two bytes each and fill the field of four exactly, so no spaces
  // are added.
  Type(w.txtMyName, QStringLiteral("小明"));
  // The highest value the money field can hold; one more is refused in the next test.
  w.txtMoney->setText("2147483647");
  Save();
  EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  const Bytes saved = folder.Read("a.osv");
  const std::string name = Gbk("小明");
  EXPECT_EQ(Slice(saved, layout::kHeroNameField), Bytes(name.begin(), name.end()));
  EXPECT_EQ(Slice(saved, layout::kMoneyField), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
  // Offsets that may differ: four of the money and four of the name. The old money, 64 00 00 00,
  // differs from FF FF FF 7F in each byte, so all of them must turn up. The two lists are compared
  // in order, which is why money stands before the name.
  std::vector<std::size_t> changed;
  for (const layout::Region region : {layout::kMoneyField, layout::kHeroNameField}) {
    for (auto at = region.offset; at < region.end(); ++at)
      changed.push_back(static_cast<std::size_t>(at));
  }
  EXPECT_EQ(DifferingOffsets(SaveBytes(5).name("Old\0").money(100).party({1, 0, 0, 0, 0, 0}).bytes,
                             saved),
            changed);
}

TEST_F(MainWindowTest, ValueThatDoesNotFitWritesNothing) {
  // Values just past a limit. A 16-bit field ends at 32767 and starts at -32768, and an attribute
  // runs from 0 to 255. 255.5 is rounded to 256, and 16 as the left half of a pair gives 16 * 16 =
  // 256, one more than a byte holds.
  const struct {
    const char* label;
    int box;  // Text1 index, or -1 for the money
    QString text;
    // clang-format off
  } cases[] = {
      {"16-bit field", 1, "40000"},     {"below 16 bits", 0, "-32769"},
      {"attribute", 6, "256"},          {"negative attribute", 10, "-1"},
      {"rounded past the range", 5, "255.5"},  {"magic pair", 13, "16"},
      {"money", -1, "1e10"},            {"money just past", -1, "2147483648"},
  };
  // clang-format on
  const SaveBytes original = SaveBytes(9).party({1, 2, 0, 0, 0, 0}).record(4, SampleRecord(4));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    folder.Write("a.osv", original);
    messages.shown.clear();
    frmMain& w = Open();
    ChooseFile("a.osv");
    ChooseCharacter(4);
    // A valid name and an added member go along with the bad value. Neither may reach the file, so
    // the values have to be checked before the first byte is written.
    w.txtMyName->setText("New");
    Add();
    (c.box < 0 ? w.txtMoney : w.Text1[static_cast<std::size_t>(c.box)])->setText(c.text);
    Save();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("你输入的部分数值过大!"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(folder.Read("a.osv"), original.bytes);

    // Put right, the same window saves.
    (c.box < 0 ? w.txtMoney : w.Text1[static_cast<std::size_t>(c.box)])->setText("1");
    // The refused save must leave the window as it was, with the file and character still chosen,
    // so that correcting the one box is enough.
    Save();
    EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  }
}

TEST_F(MainWindowTest, FileThatCannotBeWrittenGivesItsDescription) {
  folder.Write("a.osv", SaveBytes(1));
  frmMain& w = Open();
  ChooseFile("a.osv");
  // Removed after it was read, so the window still has values to write but no file to put them in.
  fs::remove(folder.saveDir() / "a.osv");
  Save();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(messages.shown[0].text.contains("a.osv")) << messages.shown[0].text.toStdString();
  EXPECT_FALSE(fs::exists(folder.saveDir() / "a.osv"));  // never created anew

  folder.Write("a.osv", SaveBytes(1));
  // The failed attempt did not drop the chosen file: once it is there again, the same command
  // works without a new pick.
  Save();
  EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  EXPECT_EQ(w.cbSavedFiles->currentIndex(), 0);
}

TEST_F(MainWindowTest, PartyLinesAreWrittenAsTheNumbersTheyStandFor) {
  // 81 and 80 share one name, and 200 is not in the roster at all. Turning the shown texts back
  // into numbers could not restore these bytes, so each line has to keep its own number.
  folder.Write("a.osv", SaveBytes(4).party({81, 5, 200, 80, 0, 0}));
  Open();
  ChooseFile("a.osv");
  Save();
  EXPECT_EQ(Slice(folder.Read("a.osv"), layout::kPartyBytes), (Bytes{81, 5, 200, 80, 0, 0}));

  ClickPartyLine(1);
  ChooseCharacter(80);
  Add();
  Replace();
  Save();
  EXPECT_EQ(Slice(folder.Read("a.osv"), layout::kPartyBytes), (Bytes{81, 81, 200, 80, 81, 0}));
}

TEST_F(MainWindowTest, SaveWithNothingEditedChangesOnlyNamePaddingAndPartyTail) {
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    // -1 stands for a save without a chosen character. 0 and 80 are the ends of the roster, and 37
    // lies in between.
    for (const int character : {-1, 0, 37, 80}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", character " + std::to_string(character));
      // Random records: any armour byte, any rune byte, any word must travel back unchanged.
      SaveBytes original(seed, layout::kMinimumFileSize);
      // The zero in third place ends the party, so the three 9s behind it are leftovers that
      // saving clears.
      original.name(std::string("AB\0\0", 4)).party({3, 4, 0, 9, 9, 9});
      folder.Write("a.osv", original);
      frmMain& w = Open();
      ChooseFile("a.osv");
      if (character >= 0) ChooseCharacter(character);
      Save();
      EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
      (void)w;

      const Bytes saved = folder.Read("a.osv");
      // Checked first, since a file that grew or shrank would make a comparison by offset
      // meaningless.
      ASSERT_EQ(saved.size(), original.bytes.size());
      const std::int64_t name = layout::kHeroNameField.offset;
      const std::int64_t party = layout::kPartyBytes.offset;
      // The 9s at places 3 to 5 of the party become 0, and the two zero bytes of the name become
      // spaces. Place 2 was 0 already and is not listed. The order matters in the comparison, so
      // the party comes before the name.
      std::vector<std::size_t> expected{
          static_cast<std::size_t>(party + 3), static_cast<std::size_t>(party + 4),
          static_cast<std::size_t>(party + 5), static_cast<std::size_t>(name + 2),
          static_cast<std::size_t>(name + 3)};
      EXPECT_EQ(DifferingOffsets(original.bytes, saved), expected);
      EXPECT_EQ(Slice(saved, layout::kHeroNameField), (Bytes{'A', 'B', ' ', ' '}));
      EXPECT_EQ(Slice(saved, layout::kPartyBytes), (Bytes{3, 4, 0, 0, 0, 0}));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Failed reads keep the window as it was

TEST_F(MainWindowTest, FileThatCannotBeReadKeepsThePreviousFile) {
  folder.Write(
      "good.osv",
      SaveBytes(1).name("Ann\0").money(5).party({2, 0, 0, 0, 0, 0}).record(6, SampleRecord(6)));
  // Too short to hold the fields of a save, but with the right ending, so it is listed and fails
  // when it is read.
  folder.Write("short.osv", Bytes(100, 0x11));
  folder.Write("gone.osv", SaveBytes(2));
  frmMain& w = Open();

  ChooseFile("short.osv");  // before any good choice: nothing becomes current
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(messages.shown[0].text.contains("short.osv"));
  EXPECT_TRUE(w.shownSave().empty());
  // The pick has already moved the box to short.osv. The window has to put it back, here to no
  // entry at all.
  EXPECT_EQ(w.cbSavedFiles->currentIndex(), -1);

  ChooseFile("good.osv");
  ChooseCharacter(6);
  const int goodIndex = w.cbSavedFiles->currentIndex();
  // Removed after the folder was listed, so its entry can still be picked.
  fs::remove(folder.saveDir() / "gone.osv");
  for (const char* bad : {"short.osv", "gone.osv"}) {
    SCOPED_TRACE(bad);
    messages.shown.clear();
    ChooseFile(QString::fromLatin1(bad));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(bad)))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(w.shownSave().filename(), "good.osv");
    // The entry must match the file that is shown, or the user would believe that saving goes to
    // the bad one.
    EXPECT_EQ(w.cbSavedFiles->currentIndex(), goodIndex);
    EXPECT_EQ(w.txtMyName->text(), "Ann");
    EXPECT_EQ(Lines(w.lstCurMan), QStringList{RosterName(1)});
    EXPECT_EQ(w.Text1[0]->text(), "16");
  }

  // Saving still goes to the file the values came from.
  w.Text1[0]->setText("60");
  Save();
  EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  // The level is the first word of the record with its low byte in front, so 60 is found in byte
  // 0.
  EXPECT_EQ(RecordBytes(folder.Read("good.osv"), 6)[0], 60);
}

TEST_F(MainWindowTest, RecordThatCannotBeReadKeepsTheShownCharacter) {
  folder.Write("a.osv", SaveBytes(1).record(6, SampleRecord(6)));
  frmMain& w = Open();
  ChooseFile("a.osv");
  ChooseCharacter(6);
  // Opened beforehand because a successful change of character closes the picker. That it is still
  // open at the end shows that the failed one changed nothing.
  Click(w.lbWZ[1]);
  fs::remove(folder.saveDir() / "a.osv");

  ChooseCharacter(9);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(messages.shown[0].text.contains("a.osv"));
  // The position has to stay with character 6 along with the box and the sheet. Saving writes to
  // this position, so a move to 9 would put one character's values into another's record.
  EXPECT_EQ(w.recordPos(), layout::RecordOffset(6));
  EXPECT_EQ(w.cbmyMan->currentIndex(), 6);
  EXPECT_EQ(w.Text1[0]->text(), "16");
  EXPECT_TRUE(w.cbWZ->isVisible());

  // The file is back (say the game released it): saving writes character 6, not 9.
  folder.Write("a.osv", SaveBytes(1).record(6, SampleRecord(6)));
  w.Text1[0]->setText("61");
  Save();
  EXPECT_EQ(LastMessage(), QStringLiteral("保存完成"));
  const Bytes saved = folder.Read("a.osv");
  EXPECT_EQ(RecordBytes(saved, 6)[0], 61);
  // Record 9, the one that could not be read, still has the bytes of the original file.
  EXPECT_EQ(RecordBytes(saved, 9), RecordBytes(SaveBytes(1).bytes, 9));
}

}  // namespace
}  // namespace osv::test
