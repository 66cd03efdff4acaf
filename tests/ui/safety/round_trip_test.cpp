// Saving through both windows with nothing edited leaves every byte of a save as it was, apart
// from the stated normalisations; one edit changes only its own bytes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <random>

#include "catalogue/catalogue.h"
#include "safety_fixture.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_main.h"
#include "ui/shell/label_button.h"

namespace osv::test {
namespace {

// Saves through both windows and compares the whole file with a computed expectation. The first
// test takes 120 seeded random saves, saves each unedited from the main window for four characters
// and once from the item editor, and allows only the two normalisations as a difference. The
// second starts from a save that is already normalised, makes one edit in a fresh window, and
// expects only that edit's bytes to differ. The byte helpers return changed copies, so one base
// serves the whole list of edits.
constexpr std::size_t kLargest = 64 * 1024;
const QString kSaved = QStringLiteral("保存完成");

// Random bytes everywhere; in about half of the saves each list and the name also end early,
// which random bytes alone would almost never do.
Bytes RandomSave(std::uint32_t seed, std::size_t size) {
  Bytes save = SyntheticSave(size, seed);
  // Seeded with another number than the bytes, so the plan does not repeat a generator started
  // from the plain seed. A zero may land on the first place, which gives an empty name or list.
  std::mt19937 plan(seed ^ 0x9E3779B9u);
  if (plan() % 2) save[at::kName + plan() % at::kNameLength] = 0;
  if (plan() % 2) save[at::kParty + plan() % at::kPartyLength] = 0;
  // The zero goes into the second byte of a slot, as that byte ends the normal list; the special
  // list has one byte per slot.
  if (plan() % 2) save[at::kNormalSlots + 2 * (plan() % at::kNormalSlotCount) + 1] = 0;
  if (plan() % 2) save[at::kSpecialSlots + plan() % at::kSpecialSlotCount] = 0;
  return save;
}

class RoundTripTest : public WindowsTest {};

TEST_F(RoundTripTest, SavingUneditedChangesOnlyTheStatedNormalisations) {
  constexpr int kSaves = 120;
  struct Save {
    std::string name;
    std::uint32_t seed;
    Bytes original;
  };
  std::vector<Save> saves;
  for (int i = 0; i < kSaves; ++i) {
    const auto seed = static_cast<std::uint32_t>(7000 + i);
    std::mt19937 sizes(seed);
    // The first two saves pin the smallest size, ending exactly with the layout, and the largest,
    // 65536 bytes. The + 1 lets the random sizes reach the upper limit as well.
    const std::size_t size = i == 0   ? at::kLayoutEnd
                             : i == 1 ? kLargest
                                      : at::kLayoutEnd + sizes() % (kLargest - at::kLayoutEnd + 1);
    saves.push_back({"save" + std::to_string(i) + ".osv", seed, RandomSave(seed, size)});
    WriteSave(saves.back().name, saves.back().original);
  }
  OpenMain();
  for (const Save& save : saves) {
    SCOPED_TRACE(testing::Message() << "seed " << save.seed << ", " << save.original.size()
                                    << " bytes (" << save.name << ")");
    // The character shown for the previous file is read from this one on choosing it.
    ChooseFile(save.name);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    std::mt19937 plan(save.seed);
    // The first character, the last two of the roster of 81, and one at random from 0 to 80.
    for (const int roster : {0, 79, 80, static_cast<int>(plan() % 81)}) {
      ShowCharacter(roster);
      // Without this check a window that showed the wrong record could still pass, as saving it
      // unedited would change nothing unexpected.
      ASSERT_EQ(main().recordPos(), static_cast<std::int32_t>(at::Record(roster)));
      SaveMain();
      ASSERT_TRUE(ShownOnly(0, kSaved)) << "roster " << roster;
      messages.shown.clear();
    }
    ASSERT_TRUE(WithItemEditor([](frmItemEditor& editor) { Click(editor.lbSave); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    messages.shown.clear();

    // Five saves have gone over the file by now, yet each normalisation is applied once: repeating
    // a save must not change the bytes further.
    ASSERT_TRUE(SameBytes(ReadSave(save.name),
                          ItemEditorNormalised(MainWindowNormalised(save.original))));
  }
}

// ---------------------------------------------------------------------------------------------
// One edit at a time, on a save that saving unedited no longer changes.

constexpr int kRoster = 79;
const std::size_t kRec = at::Record(kRoster);
// A member is stored as its roster index plus one, so 81 is the last character, index 80, and 0
// marks a free place.
constexpr std::array<std::uint8_t, 6> kParty{5, 90, 81, 0, 0, 0};  // 90 lies beyond the roster
constexpr int kNormalUsed = 4;
constexpr int kSpecialUsed = 3;
constexpr int kNormalEntry = 88;    // "[0902]特效药"
constexpr int kSpecialEntry = 122;  // "[0924]布[特殊]"

Bytes EditBase() {
  Bytes save = SyntheticSave(9000, 4242);
  std::copy(kParty.begin(), kParty.end(), save.begin() + at::kParty);
  // The fifth slot's second byte, at 2 * 4 + 1 = 9, becomes zero, so the normal list holds at most
  // four items and has room for an added one.
  save[at::kNormalSlots + 2 * kNormalUsed + 1] = 0;
  save[at::kSpecialSlots + kSpecialUsed] = 0;
  save[at::kName + 3] = 0;
  return ItemEditorNormalised(MainWindowNormalised(save));
}

Bytes WithByte(Bytes bytes, std::size_t offset, std::uint8_t value) {
  bytes[offset] = value;
  return bytes;
}

Bytes WithBytes(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> values) {
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// The item bytes with the lists read from `bytes` changed by `change`.
template <typename Change>
Bytes WithItemLists(Bytes bytes, Change change) {
  std::vector<std::array<std::uint8_t, 2>> normal;
  std::vector<std::uint8_t> special;
  for (std::size_t k = 0; k < at::kNormalSlotCount && bytes[at::kNormalSlots + 2 * k + 1] != 0;
       ++k) {
    normal.push_back({bytes[at::kNormalSlots + 2 * k], bytes[at::kNormalSlots + 2 * k + 1]});
  }
  for (std::size_t k = 0; k < at::kSpecialSlotCount && bytes[at::kSpecialSlots + k] != 0; ++k) {
    special.push_back(bytes[at::kSpecialSlots + k]);
  }
  change(normal, special);
  // Rewrites the full area: erasing item 1 of 4 moves items 2 and 3 down a slot and fills slot 3
  // with zeros. Items pushed beyond the slot count are dropped.
  for (std::size_t k = 0; k < at::kNormalSlotCount; ++k) {
    const bool used = k < normal.size();
    bytes[at::kNormalSlots + 2 * k] = used ? normal[k][0] : 0;
    bytes[at::kNormalSlots + 2 * k + 1] = used ? normal[k][1] : 0;
  }
  for (std::size_t k = 0; k < at::kSpecialSlotCount; ++k) {
    bytes[at::kSpecialSlots + k] = k < special.size() ? special[k] : 0;
  }
  return bytes;
}

class EditTest : public WindowsTest {
 public:
  void SaveItems(const std::function<void(frmItemEditor&)>& edit) {
    ASSERT_TRUE(WithItemEditor([&](frmItemEditor& editor) {
      edit(editor);
      Click(editor.lbSave);
    }));
  }
};

struct Edit {
  const char* what;
  std::function<void(EditTest&, frmMain&)> make;  // saves, in whichever window it edits in
  std::function<Bytes(Bytes)> expected;
};

TEST_F(EditTest, EachEditChangesOnlyItsOwnBytes) {
  using T = EditTest;
  // Builds an edit for one text box. The lambda keeps only the pointer, so text must outlive the
  // list, as literals and the static tables below do.
  const auto type = [](int box, const char* text) {
    return [box, text](T& t, frmMain& w) {
      Retype(w.Text1[static_cast<std::size_t>(box)], QString::fromUtf8(text));
      t.SaveMain();
    };
  };
  // Negative texts are expected as 16-bit two's complement: -25536 is 65536 - 25536 = 40000, or
  // 0x9C40, so the bytes 40 9C.
  std::vector<Edit> edits = {
      {"level", type(0, "1234"), [](Bytes b) { return WithLe16(b, kRec + 0, 1234); }},
      {"exp", type(1, "-25536"), [](Bytes b) { return WithLe16(b, kRec + 2, -25536); }},
      {"life pair",
       [](T& t, frmMain& w) {
         Retype(w.Text1[2], "999");
         Retype(w.Text1[3], "-1");
         t.SaveMain();
       },
       [](Bytes b) { return WithLe16(WithLe16(b, kRec + 4, 999), kRec + 6, -1); }},
      {"magic pair of row 3",
       [](T& t, frmMain& w) {
         // Two boxes share one byte: 3 goes into the high half and 10, or 0xA, into the low half,
         // giving 0x3A.
         Retype(w.Text1[13], "3");
         Retype(w.Text1[17], "10");
         t.SaveMain();
       },
       [](Bytes b) { return WithByte(b, kRec + 10, 0x3A); }},
      {"rune of the head slot through the picker",
       [](T& t, frmMain&) {
         t.PickRune(1, 50);
         t.SaveMain();
       },
       [](Bytes b) { return WithByte(b, kRec + 21, 50); }},
      {"shield",
       [](T& t, frmMain&) {
         t.PickArmour(2, 7);
         t.SaveMain();
       },
       [](Bytes b) { return WithByte(b, kRec + 26, 7); }},
      {"name of two Chinese characters",
       [](T& t, frmMain& w) {
         Retype(w.txtMyName, QStringLiteral("张三"));
         t.SaveMain();
       },
       [](Bytes b) {
         // Two bytes per character in GBK, so two characters fill the four bytes of the name.
         return WithBytes(b, at::kName, {0xD5, 0xC5, 0xC8, 0xFD});
       }},
      {"name of two letters",
       [](T& t, frmMain& w) {
         Retype(w.txtMyName, "AB");
         t.SaveMain();
       },
       [](Bytes b) {
         // A shorter name is padded with spaces, not zeros, up to four bytes.
         return WithBytes(b, at::kName, {'A', 'B', ' ', ' '});
       }},
      {"money",
       [](T& t, frmMain& w) {
         Retype(w.txtMoney, "123456");
         t.SaveMain();
       },
       [](Bytes b) { return WithLe32(b, at::kMoney, 123456); }},
      {"party: remove the first member",
       [](T& t, frmMain&) {
         t.ClickPartyLine(0);
         t.PartyCommand(1);
         t.SaveMain();
       },
       [](Bytes b) {
         // The members behind the removed one move up and a zero fills the end.
         return WithBytes(b, at::kParty, {90, 81, 0, 0, 0, 0});
       }},
      {"party: add a member",
       [](T& t, frmMain&) {
         // Showing character 10 also makes its record the one that is saved, which changes nothing
         // because the base is already normalised.
         t.ShowCharacter(10);
         t.PartyCommand(0);
         t.SaveMain();
       },
       [](Bytes b) {
         return WithBytes(b, at::kParty, {5, 90, 81, 11, 0, 0});
       }},
      {"party: replace the member beyond the roster",
       [](T& t, frmMain&) {
         t.ClickPartyLine(1);
         t.ShowCharacter(20);
         t.PartyCommand(2);
         t.SaveMain();
       },
       [](Bytes b) {
         return WithBytes(b, at::kParty, {5, 21, 81, 0, 0, 0});
       }},
      {"normal item added",
       [](T& t, frmMain&) {
         t.SaveItems([](frmItemEditor& e) { ClickRow(e.lstItemAll, kNormalEntry); });
       },
       [](Bytes b) {
         return WithItemLists(b, [](auto& normal, auto&) {
           normal.push_back(SlotBytesOf(kNormalEntry));
         });
       }},
      {"special item added",
       [](T& t, frmMain&) {
         t.SaveItems([](frmItemEditor& e) { ClickRow(e.lstItemAll, kSpecialEntry); });
       },
       [](Bytes b) {
         return WithItemLists(b, [](auto&, auto& special) {
           // The special list keeps only the first of the two slot bytes, having one byte per
           // item.
           special.push_back(SlotBytesOf(kSpecialEntry)[0]);
         });
       }},
      {"normal item removed",
       [](T& t, frmMain&) { t.SaveItems([](frmItemEditor& e) { ClickRow(e.lstItem, 1); }); },
       [](Bytes b) {
         return WithItemLists(b, [](auto& normal, auto&) { normal.erase(normal.begin() + 1); });
       }},
      {"special item removed",
       [](T& t, frmMain&) { t.SaveItems([](frmItemEditor& e) { ClickRow(e.lstItemEx, 0); }); },
       [](Bytes b) {
         return WithItemLists(b, [](auto&, auto& special) { special.erase(special.begin()); });
       }},
  };
  // Boxes from 4 on map to the bytes from kRec + 12 on: at i = 3, box 7 takes 128, expected as
  // 0x80 at kRec + 15. Both tables have seven entries, so kAttributeCount must not exceed 7.
  for (int i = 0; i < CharacterRecord::kAttributeCount; ++i) {
    static const char* const kValues[] = {"0", "1", "17", "128", "200", "254", "255"};
    static const char* const kNames[] = {"power", "magic power", "defence", "magic defence",
                                         "skill", "speed",       "luck"};
    const char* value = kValues[i];
    edits.push_back({kNames[i], type(4 + i, value), [i, value](Bytes b) {
                       return WithByte(b, kRec + 12 + static_cast<std::size_t>(i),
                                       static_cast<std::uint8_t>(std::stoi(value)));
                     }});
  }

  const Bytes base = EditBase();
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    // The index gives each edit its own file, so no edit builds on the result of another.
    const std::string name = std::string("edit") + std::to_string(&edit - edits.data()) + ".osv";
    WriteSave(name, base);
    frmMain& w = OpenMain();
    ChooseFile(name);
    ShowCharacter(kRoster);
    messages.shown.clear();
    edit.make(*this, w);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().startsWith(kSaved)) << messages.last().toStdString();
    EXPECT_TRUE(SameBytes(ReadSave(name), edit.expected(base)));
    CloseMain();
  }
}

}  // namespace
}  // namespace osv::test
