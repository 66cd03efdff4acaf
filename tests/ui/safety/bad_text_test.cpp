// Texts that the save's code page or the number fields cannot hold, typed or pasted into every
// box: nothing crashes, a value that does not fit writes nothing, and nothing is ever written
// outside the fields that the save command owns.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <optional>

#include "catalogue/catalogue.h"
#include "safety_fixture.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

// Index of the character record on show in these tests; kRec is the byte offset where that record
// starts in the file.
constexpr int kShown = 12;
const std::size_t kRec = at::Record(kShown);
const std::string kSave = "text.osv";
const QString kSaved = QStringLiteral("保存完成");
const QString kTooLarge = QStringLiteral("你输入的部分数值过大!");

// Both normalisers run up front, so a test can compare the whole saved file with these bytes plus
// the one change it expects.
Bytes BaseSave() { return ItemEditorNormalised(MainWindowNormalised(SyntheticSave(8192, 36))); }

// Works on its own copy and replaces exactly four bytes at at::kName, so the caller's save stays
// usable as the reference.
Bytes WithName(Bytes bytes, std::array<std::uint8_t, 4> name) {
  std::copy(name.begin(), name.end(), bytes.begin() + at::kName);
  return bytes;
}

class BadTextTest : public WindowsTest {
 public:
  // The file is written before the main window opens, then chosen, then record 12 is shown; the
  // number boxes tested below belong to that record.
  frmMain& Open(const Bytes& save) {
    WriteSave(kSave, save);
    frmMain& w = OpenMain();
    ChooseFile(kSave);
    ShowCharacter(kShown);
    return w;
  }

  // Every line edit of the main window that the player can reach.
  static std::vector<QLineEdit*> Boxes(frmMain& w) {
    // Name and money come first, then the whole Text1 array, so a test can flood the boxes in a
    // single loop.
    std::vector<QLineEdit*> boxes{w.txtMyName, w.txtMoney};
    boxes.insert(boxes.end(), w.Text1.begin(), w.Text1.end());
    return boxes;
  }
};

// The name goes from bytes to text and back, although only the money is edited. Bytes that form no
// valid character must survive that trip. In the last case the name ends at the zero byte, so 0x81
// 0x00 'A' 'B' comes back as 0x81 and three blanks, and the old tail is dropped.
TEST_F(BadTextTest, NameBytesOutsideTheCodePageComeBackUnchanged) {
  const struct {
    const char* what;
    std::array<std::uint8_t, 4> stored;
    std::array<std::uint8_t, 4> written;
  } cases[] = {
      {"a lone lead byte at the end", {'A', 'B', 'C', 0x81}, {'A', 'B', 'C', 0x81}},
      {"a lead byte before a blank", {0x81, ' ', 'A', 0xFF}, {0x81, ' ', 'A', 0xFF}},
      {"0xFF, which is no character", {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a lead byte before 0x7F", {0xD5, 0xC5, 0x81, 0x7F}, {0xD5, 0xC5, 0x81, 0x7F}},
      {"a lead byte before a digit", {0xA1, 0xA1, 0x81, 0x30}, {0xA1, 0xA1, 0x81, 0x30}},
      {"the euro sign and a lone lead byte", {0x80, 0x81, 0x7F, 0xFE}, {0x80, 0x81, 0x7F, 0xFE}},
      {"control bytes", {0x01, 0x09, 0x0A, 0x0D}, {0x01, 0x09, 0x0A, 0x0D}},
      {"a lead byte before the end of the name", {0x81, 0x00, 'A', 'B'}, {0x81, ' ', ' ', ' '}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes save = WithName(BaseSave(), c.stored);
    frmMain& w = Open(save);
    Retype(w.txtMoney, "777");  // any save writes the name back as it was shown
    SaveMain();
    ASSERT_TRUE(ShownOnly(0, kSaved));
    EXPECT_TRUE(SameBytes(ReadSave(kSave), WithLe32(WithName(save, c.written), at::kMoney, 777)));
    // ShownOnly(0, ...) counts from the first message, so the list has to be empty before the next
    // case.
    messages.shown.clear();
    CloseMain();
  }
}

// The name field is four bytes wide and padded with blanks. Each character without a code becomes
// one '?', even an emoji, which takes two UTF-16 units. In "a张三" the first two characters use 1 +
// 2 bytes; the third needs two but only one is left, so it is dropped whole and a blank fills the
// place.
TEST_F(BadTextTest, NameCharactersThatCodePage936LacksAreWrittenAsQuestionMarks) {
  const struct {
    const char* what;
    QString name;
    std::array<std::uint8_t, 4> written;
  } cases[] = {
      {"Latin letters without a code", QStringLiteral("ñça"), {'?', '?', 'a', ' '}},
      {"a Latin letter that has one", QStringLiteral("éB"), {0xA8, 0xA6, 'B', ' '}},
      {"an emoji", QString::fromUtf8("\xF0\x9F\x98\x80"), {'?', ' ', ' ', ' '}},
      {"two emoji", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), {'?', '?', ' ', ' '}},
      {"a missing letter before a Chinese one", QStringLiteral("ß张"), {'?', 0xD5, 0xC5, ' '}},
      {"a Chinese character that would be cut in half",
       QStringLiteral("a张三"),
       {'a', 0xD5, 0xC5, ' '}},
  };
  const Bytes save = BaseSave();
  // Each name runs twice, once through Retype and once through setText, which in Qt does not emit
  // textEdited. The bytes written must not depend on the way the text arrived.
  for (const bool typed : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (typed ? ", typed" : ", set"));
      // Every case starts from a freshly written save and a new window, so no name carries over
      // from the case before.
      frmMain& w = Open(save);
      if (typed) {
        Retype(w.txtMyName, c.name);
      } else {
        w.txtMyName->setText(c.name);
      }
      SaveMain();
      ASSERT_TRUE(ShownOnly(0, kSaved));
      EXPECT_TRUE(SameBytes(ReadSave(kSave), WithName(save, c.written)));
      messages.shown.clear();
      CloseMain();
    }
  }
}

// ---------------------------------------------------------------------------------------------

struct NumberCase {
  // One row of the table: a text and what it stores in each width of field. "&HFFFF" gives -1 in
  // both signed fields but does not fit the unsigned byte, while "&H10000" is 65536 and fits only
  // the money.
  const char* text;
  // What each kind of field stores; nullopt: the value does not fit and nothing is written.
  std::optional<std::int64_t> word;   // signed 16-bit (level)
  std::optional<std::int64_t> byte;   // unsigned 8-bit (power)
  std::optional<std::int64_t> money;  // signed 32-bit
};

constexpr std::nullopt_t kTooBig = std::nullopt;

// Reading stops at the first character that cannot belong to the number, so "12abc" gives 12 and
// "1,5" gives 1. Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Text with no
// leading number reads as 0. A number beyond the field's range refuses the whole save.
TEST_F(BadTextTest, EveryFormOfNumberTextStoresItsValueOrWritesNothing) {
  const NumberCase cases[] = {
      {"", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"12abc", 12, 12, 12},
      {" 7", 7, 7, 7},
      {"-5", -5, kTooBig, -5},
      {"2.5", 2, 2, 2},
      {"3.5", 4, 4, 4},
      {"1e3", 1000, kTooBig, 1000},
      {"1,5", 1, 1, 1},
      {"-", 0, 0, 0},
      {"&HFF", 255, 255, 255},
      {"&H100", 256, kTooBig, 256},
      {"&HFFFF", -1, kTooBig, -1},
      {"&H10000", kTooBig, kTooBig, 65536},
      {"&H123456789", kTooBig, kTooBig, kTooBig},
      {"1e400", kTooBig, kTooBig, kTooBig},
      {"-1e400", kTooBig, kTooBig, kTooBig},
      {"1e-400", 0, 0, 0},
      {"nan", 0, 0, 0},
      {"inf", 0, 0, 0},
      {"0x10", 0, 0, 0},
      {"32768", kTooBig, kTooBig, 32768},
      {"2147483648", kTooBig, kTooBig, kTooBig},
      {"-2147483648", kTooBig, kTooBig, -2147483648LL},
      // Full width, as a Chinese input method types in its full-width mode.
      {"１２", 12, 12, 12},
      {"－５", -5, kTooBig, -5},
      {"　７", 7, 7, 7},
  };
  struct Field {
    const char* name;
    std::function<QLineEdit*(frmMain&)> box;
    // A pointer to member that picks the column of NumberCase for this field's width, so one loop
    // serves all the fields.
    std::optional<std::int64_t> NumberCase::*stores;
    std::function<Bytes(const Bytes&, std::int64_t)> written;
  };
  const Field fields[] = {
      {"level", [](frmMain& w) { return w.Text1[0]; }, &NumberCase::word,
       [](const Bytes& b, std::int64_t v) {
         // The level is the 16-bit value at the very start of the record.
         return WithLe16(b, kRec, static_cast<std::int32_t>(v));
       }},
      {"power", [](frmMain& w) { return w.Text1[4]; }, &NumberCase::byte,
       [](const Bytes& b, std::int64_t v) {
         Bytes out = b;
         // The power is a single byte, 12 bytes into the record.
         out[kRec + 12] = static_cast<std::uint8_t>(v);
         return out;
       }},
      {"money", [](frmMain& w) { return w.txtMoney; }, &NumberCase::money,
       [](const Bytes& b, std::int64_t v) { return WithLe32(b, at::kMoney, v); }},
  };
  // One window serves every field and case, so the file changes as the loop goes on.
  frmMain& w = Open(BaseSave());
  for (const Field& field : fields) {
    QLineEdit* box = field.box(w);
    const QString shown = box->text();
    for (const NumberCase& c : cases) {
      SCOPED_TRACE(testing::Message() << field.name << " \"" << c.text << "\"");
      // Read again for each case, because an earlier case may have stored its own value. The
      // expected file is these bytes with just this field changed.
      const Bytes before = ReadSave(kSave);
      box->setText(QString::fromUtf8(c.text));
      messages.shown.clear();
      SaveMain();
      // An empty optional means the save must be refused, and the file then still holds the value
      // from the case before.
      const std::optional<std::int64_t> stored = c.*field.stores;
      if (stored) {
        EXPECT_TRUE(ShownOnly(0, kSaved));
        EXPECT_TRUE(SameBytes(ReadSave(kSave), field.written(before, *stored)));
      } else {
        ASSERT_TRUE(ShownOnly(0, kTooLarge));
        EXPECT_EQ(messages.shown.back().icon, MessageIcon::Information);
        EXPECT_TRUE(SameBytes(ReadSave(kSave), before));
      }
    }
    box->setText(shown);
    SaveMain();  // the next field starts from a file that holds this one's own value again
  }
}

// ---------------------------------------------------------------------------------------------

QString Repeated(const char* utf8, int times) { return QString::fromUtf8(utf8).repeated(times); }

// The digits are too large for the number fields, so nothing is written, not even the name. The
// other texts are cut to the four bytes of the name: 汉 is 0xBA 0xBA, so two of them fill it.
TEST_F(BadTextTest, HundredThousandCharactersInEveryBoxCrashNothingAndWriteOnlyTheFields) {
  constexpr int kLength = 100000;
  const struct {
    const char* what;
    QString text;
    std::optional<std::array<std::uint8_t, 4>>
        name;  // nullopt: a number too large, nothing written
  } texts[] = {
      {"digits", Repeated("9", kLength), std::nullopt},
      {"letters", Repeated("a", kLength), {{'a', 'a', 'a', 'a'}}},
      {"Chinese", Repeated("汉", kLength), {{0xBA, 0xBA, 0xBA, 0xBA}}},
      {"emoji", Repeated("\xF0\x9F\x98\x80", kLength), {{'?', '?', ' ', ' '}}},
      {"letters code page 936 lacks", Repeated("ñ", kLength), {{'?', '?', '?', '?'}}},
  };
  const Bytes save = BaseSave();
  for (const bool pasted : {true, false}) {
    for (const auto& t : texts) {
      SCOPED_TRACE(testing::Message() << t.what << (pasted ? ", set whole" : ", committed"));
      frmMain& w = Open(save);
      // All boxes are filled before the single save, so the texts are tested together and not
      // field by field.
      for (QLineEdit* box : Boxes(w)) {
        if (pasted) {
          box->setText(t.text);
        } else {
          Retype(box, t.text);
        }
      }
      SaveMain();
      if (!t.name) {
        ASSERT_TRUE(ShownOnly(0, kTooLarge));
        EXPECT_TRUE(SameBytes(ReadSave(kSave), save));
      } else {
        ASSERT_TRUE(ShownOnly(0, kSaved));
        // Texts without digits read as 0 in every number field; the weapon level is not one.
        Bytes expected = WithLe32(WithName(save, *t.name), at::kMoney, 0);
        // The number fields lie within the first 19 bytes of the record; zeroing just these makes
        // the comparison fail if a byte beyond them changes.
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(kRec), 19, 0);
        EXPECT_TRUE(SameBytes(ReadSave(kSave), expected));
      }
      messages.shown.clear();
      CloseMain();
    }
  }
}

// An editable QComboBox by default adds the typed text as a new row on Return. The row counts must
// therefore stay the same after each text, and the final save must leave the file as it was.
TEST_F(BadTextTest, TextTypedIntoTheCategoryJumpAddsNoCategoryAndWritesNothing) {
  const Bytes save = BaseSave();
  Open(save);
  const std::string_view caption = ItemCategory()[2].caption;
  // A string_view need not end in a zero byte, so the length is passed along.
  const QString special = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
  ASSERT_TRUE(WithItemEditor([&](frmItemEditor& editor) {
    const QStringList normal = [&] {
      QStringList lines;
      for (int i = 0; i < editor.lstItem->count(); ++i) lines << editor.lstItem->item(i)->text();
      return lines;
    }();
    QLineEdit* field = editor.Combo1->lineEdit();
    // The real caption comes last, because the current row checked after the loop is the one it
    // leads to.
    for (const QString& text : {Repeated("x", 100000), Repeated("\xF0\x9F\x98\x80", 1000),
                                QStringLiteral("无此类别"), special}) {
      // Eight characters are enough to tell the texts apart without printing 100000 of them.
      SCOPED_TRACE(text.left(8).toStdString());
      Retype(field, text);
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_EQ(editor.Combo1->count(), static_cast<int>(kItemCategoryCount));
      EXPECT_EQ(editor.lstItem->count(), normal.size());
    }
    // Typing a row's own caption is choosing it.
    EXPECT_EQ(editor.lstItemAll->currentRow(), ItemCategory()[2].firstIndex);
    // No item was edited, so this save must reproduce the original bytes.
    Click(editor.lbSave);
  }));
  EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
  EXPECT_TRUE(SameBytes(ReadSave(kSave), save));
}

}  // namespace
}  // namespace osv::test
