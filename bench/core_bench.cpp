// The core's hot paths, each well under a millisecond: number parsing, catalogue look-up, the
// character sheet's two conversions and the item codec on an open save.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "bench/synthetic_save.h"
#include "catalogue/catalogue.h"
#include "savefile/character_record.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "savefile/sheet_fields.h"
#include "testsupport/save_bytes.h"

namespace {

using namespace osv;

// Texts as the sheet's boxes and the money box hold them, plus the odd ones a user types.
constexpr std::array<std::string_view, 12> kNumberTexts{
    "0", "7", "35", "21000", "-32768", "987654", "  42", "3.5", "1e3", "&HFF", "12abc", ""};

// The argument is an index into kNumberTexts. The label puts the text in quotes, so that the
// blanks of "  42" and the empty last entry stay visible in the report. DoNotOptimize keeps the
// compiler from dropping a result that nothing uses.
void BM_ParseNumber(benchmark::State& state) {
  const std::string_view text = kNumberTexts[static_cast<std::size_t>(state.range(0))];
  std::string label(1, '"');
  label.append(text).push_back('"');
  state.SetLabel(label);
  for (auto _ : state) benchmark::DoNotOptimize(ParseNumber(text));
}
// DenseRange includes both ends, so the last index is 12 - 1 = 11; one more would read past the
// array.
BENCHMARK(BM_ParseNumber)->DenseRange(0, kNumberTexts.size() - 1);

void BM_FindItem(benchmark::State& state) {
  // Keys and names run in parallel: the argument indexes both, so a new key needs a name and a
  // wider range below. Being static, the keys are built once, outside the timed loop.
  static const std::array<ItemKey, 4> keys{ItemCatalogueKey(0), ItemCatalogueKey(kItemCount / 2),
                                           ItemCatalogueKey(kItemCount - 1), ItemKey{0xFF, 0xFF}};
  static const std::array<const char*, 4> names{"first", "middle", "last", "missing"};
  const auto which = static_cast<std::size_t>(state.range(0));
  state.SetLabel(std::string(names[which]) + " " + keys[which].Text());
  for (auto _ : state) benchmark::DoNotOptimize(FindItem(keys[which]));
}
BENCHMARK(BM_FindItem)->DenseRange(0, 3);

// One record as a synthetic save holds it.
CharacterRecord SampleRecord() {
  // Built on the first call only, because the library may call a benchmark function several times
  // while it settles the iteration count; later calls touch no file.
  static const CharacterRecord record = [] {
    test::TempFolder folder;
    const auto path = folder.path() / "sample.osv";
    bench::WriteSyntheticSave(path);
    OpenSaveSlot fileSlot;
    SaveFile file(fileSlot);
    file.Open(path);
    return ReadRecord(file, layout::RecordOffset(3));
  }();
  return record;
}

void BM_FillSheet(benchmark::State& state) {
  const CharacterRecord record = SampleRecord();
  for (auto _ : state) benchmark::DoNotOptimize(FillSheet(record));
}
BENCHMARK(BM_FillSheet);

void BM_ComposeRecord(benchmark::State& state) {
  const CharacterRecord record = SampleRecord();
  const SheetValues sheet = FillSheet(record);
  for (auto _ : state) benchmark::DoNotOptimize(ComposeRecord(sheet, record));
}
BENCHMARK(BM_ComposeRecord);

// The item editor keeps its handle open while it runs; so do these.
class OpenSave : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    folder_ = std::make_unique<test::TempFolder>();
    bench::WriteSyntheticSave(folder_->path() / "items.osv");
    file_.Open(folder_->path() / "items.osv");
  }
  void TearDown(const benchmark::State&) override {
    // Closed first, since the file lies in the folder that goes next.
    file_.Close();
    folder_.reset();
  }

 protected:
  std::unique_ptr<test::TempFolder> folder_;
  OpenSaveSlot fileSlot_;
  // Must stay declared after fileSlot_: members are constructed in order, and this one takes the
  // slot in its constructor.
  SaveFile file_{fileSlot_};
};

BENCHMARK_DEFINE_F(OpenSave, GetItemData)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetItemData(file_));
  // One more read after the timing, only to count the items for the label.
  const Inventory read = GetItemData(file_);
  state.SetLabel(std::to_string(read.normal.size()) + "+" + std::to_string(read.special.size()) +
                 " items");
}
BENCHMARK_REGISTER_F(OpenSave, GetItemData);

BENCHMARK_DEFINE_F(OpenSave, PutItemData)(benchmark::State& state) {
  // Read once before the loop, so that the timing covers the writing alone and each iteration puts
  // the same inventory.
  const Inventory inventory = GetItemData(file_);
  for (auto _ : state) PutItemData(file_, inventory);
  state.SetLabel(std::to_string(inventory.normal.size()) + "+" +
                 std::to_string(inventory.special.size()) + " items");
}
BENCHMARK_REGISTER_F(OpenSave, PutItemData);

}  // namespace

BENCHMARK_MAIN();
