// The item codec on a real file. The input's first byte lengthens the save beyond its minimum
// size; the rest is laid over both item regions and a margin on each side, on top of filler that
// stands for the rest of the save. The file lives in a RAM-backed folder when there is one.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_check.h"
#include "savefile/conversions.h"
#include "savefile/item_slots.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace {

namespace fs = std::filesystem;
namespace layout = osv::layout;
using osv::fuzz::Hex;
using Bytes = std::vector<std::uint8_t>;

// Widens the fuzzed window on both sides of the item slots, so that bytes next to the regions vary
// with the input too and a write one slot too far has something to change.
constexpr std::int64_t kMargin = 16;
constexpr std::int64_t kWindowStart = layout::kNormalItemSlots.offset - kMargin;
constexpr std::int64_t kWindowEnd = layout::kSpecialItemSlots.end() + kMargin;
// InItemRegions and StoredRegions treat the two lists as one unbroken range, which holds only
// while the special slots begin where the normal ones end.
static_assert(layout::kNormalItemSlots.end() == layout::kSpecialItemSlots.offset);
// The shortest save, with a first byte of 0, still holds the whole window, so the copy into it
// cannot run past the file's end.
static_assert(kWindowEnd <= layout::kMinimumFileSize);

bool InItemRegions(std::int64_t offset) {
  return offset >= layout::kNormalItemSlots.offset && offset < layout::kSpecialItemSlots.end();
}

// Worked out once and kept for the process. The process number in the name keeps fuzzers running
// side by side from overwriting each other's save. With the error code, a missing /dev/shm simply
// reads as no folder instead of throwing, and the temporary folder is taken.
const fs::path& SavePath() {
  static const fs::path path = [] {
    std::error_code error;
    const fs::path shm("/dev/shm");
    const fs::path dir = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
    return dir / ("osv_fuzz_items_" + std::to_string(::getpid()) + ".osv");
  }();
  return path;
}

// Truncates first, so that a longer save from an earlier input leaves no tail behind. The stream
// closes on return, before Get opens the same path.
void WriteWhole(const Bytes& bytes) {
  std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  OSV_REQUIRE(static_cast<bool>(out), "the fuzz save can be written", SavePath().string());
}

Bytes ReadWhole() {
  // Opened at its end so that tellg gives the size; the seek back to 0 must come before the read.
  std::ifstream in(SavePath(), std::ios::binary | std::ios::ate);
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  OSV_REQUIRE(static_cast<bool>(in), "the fuzz save can be read back", SavePath().string());
  return bytes;
}

// Opens the save anew on each call and lets go of it on return, so the second read in a run has to
// come from the file and not from what an earlier SaveFile held.
osv::Inventory Get() {
  osv::OpenSaveSlot fileSlot;
  osv::SaveFile file(fileSlot);
  file.Open(SavePath());
  return osv::GetItemData(file);
}

// The SaveFile ends with this function, so the caller's ReadWhole looks at the file after the
// writer is gone.
void Put(const osv::Inventory& inventory) {
  osv::OpenSaveSlot fileSlot;
  osv::SaveFile file(fileSlot);
  file.Open(SavePath());
  osv::PutItemData(file, inventory);
}

// Stands for the bytes of a save that the item codec must leave alone.
const Bytes& Filler() {
  static const Bytes filler = [] {
    // As long as the longest save an input can ask for (a first byte of 0xFF), so the resize for
    // each input only cuts and never adds zero bytes.
    Bytes bytes(static_cast<std::size_t>(layout::kMinimumFileSize) + 0xFF);
    // A fixed start gives the same filler in every run, so a failing input fails again when
    // replayed.
    std::uint32_t state = 0x05EEDu;
    for (auto& byte : bytes) {
      state = state * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after very few
      // steps.
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
  }();
  return filler;
}

// Bytes 0x01 to 0x0F all become 0x09; from 0x10 on only the high half counts. So 0x05 gives 0x09
// and 0x3A gives 0x30. Applying it twice changes nothing more, which the second read and write
// rely on. Zero does not get here, since StoredRegions stops at it.
std::uint8_t KeyCategory(std::uint8_t categoryByte) {
  return categoryByte < 0x10 ? std::uint8_t{0x09} : static_cast<std::uint8_t>(categoryByte & 0xF0);
}

// The regions as the lists store them: each list up to its end mark, keys' categories as the
// editor reads them, every slot behind the lists cleared.
Bytes StoredRegions(const Bytes& save) {
  // Starts all zero, so whatever the two loops do not reach is already the cleared state expected
  // behind each list.
  Bytes regions(static_cast<std::size_t>(layout::kSpecialItemSlots.end() -
                                         layout::kNormalItemSlots.offset));
  const auto normal = save.begin() + layout::kNormalItemSlots.offset;
  for (std::size_t i = 0; i < layout::kNormalSlotCount; ++i) {
    const std::uint8_t number = normal[static_cast<std::ptrdiff_t>(2 * i)];
    const std::uint8_t category = normal[static_cast<std::ptrdiff_t>(2 * i + 1)];
    // A category of 0 ends the list whatever its number; a number of 0 with a category does not.
    // Slots 07 3A, 12 00, 05 20 store as 07 30 and then zeros: the third is lost behind the mark.
    // A list with no mark fills every slot.
    if (category == 0) break;
    regions[2 * i] = number;
    regions[2 * i + 1] = KeyCategory(category);
  }
  const auto special = save.begin() + layout::kSpecialItemSlots.offset;
  for (std::size_t j = 0; j < layout::kSpecialSlotCount; ++j) {
    // Special slots are one byte each, a number without a category, so here the number itself is
    // the end mark.
    if (special[static_cast<std::ptrdiff_t>(j)] == 0) break;
    regions[layout::kNormalItemSlots.length + j] = special[static_cast<std::ptrdiff_t>(j)];
  }
  return regions;
}

void CheckList(const std::vector<osv::ItemKey>& keys, std::size_t limit, const char* name) {
  OSV_REQUIRE(keys.size() <= limit, "a list read holds no more than its slots", name);
  for (const osv::ItemKey key : keys) {
    const std::string shown = osv::ItemEntryText(key);
    OSV_REQUIRE(shown.starts_with(key.Text()), "every entry shown begins with its key",
                std::string(name) + ": " + shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte sets the file's length, so an empty input has nothing to run.
  if (size == 0) return 0;
  Bytes original = Filler();
  original.resize(static_cast<std::size_t>(layout::kMinimumFileSize) + data[0]);
  // Taken after the resize, which could invalidate it; detail reads through it later, so original
  // must not change size from here on.
  const auto window = original.begin() + kWindowStart;
  // A short input leaves filler in the rest of the window, and bytes beyond the window are
  // ignored.
  std::copy_n(data + 1, std::min<std::size_t>(size - 1, kWindowEnd - kWindowStart), window);
  const auto detail = [&] {
    const std::string_view laid(reinterpret_cast<const char*>(&*window),
                                static_cast<std::size_t>(kWindowEnd - kWindowStart));
    return "file of " + std::to_string(original.size()) + " bytes, item window " + Hex(laid);
  };

  WriteWhole(original);
  const osv::Inventory first = Get();
  OSV_REQUIRE(ReadWhole() == original, "reading the items writes nothing", detail());
  CheckList(first.normal, osv::Inventory::kMaxNormal, "normal");
  CheckList(first.special, osv::Inventory::kMaxSpecial, "special");

  const Bytes expectedRegions = StoredRegions(original);
  for (std::size_t i = 0; i < first.normal.size(); ++i) {
    // The save stores number before category while the key takes category first, hence the swapped
    // indices. Only entries that were read are compared; a list read too short is caught after
    // Put, when its missing slots turn up cleared.
    const osv::ItemKey slotKey{expectedRegions[2 * i + 1], expectedRegions[2 * i]};
    OSV_REQUIRE(first.normal[i] == slotKey,
                "a normal entry's key is its slot's category and number",
                detail() + " slot " + std::to_string(i));
  }
  for (std::size_t j = 0; j < first.special.size(); ++j) {
    const osv::ItemKey slotKey{0x09, expectedRegions[layout::kNormalItemSlots.length + j]};
    OSV_REQUIRE(first.special[j] == slotKey,
                "a special entry's key is category 09 and its slot's number",
                detail() + " special slot " + std::to_string(j));
  }

  // This write may change bytes inside the regions, as when category 0x05 goes back as 0x09, so
  // the result is held against expectedRegions there and against the original only elsewhere.
  Put(first);
  const Bytes once = ReadWhole();
  // Must come before the loop, which indexes the new file by the old one's length.
  OSV_REQUIRE(once.size() == original.size(), "writing the items keeps the file's size", detail());
  for (std::size_t at = 0; at < original.size(); ++at) {
    if (InItemRegions(static_cast<std::int64_t>(at))) continue;
    OSV_REQUIRE(once[at] == original[at], "writing the items changes no byte outside their regions",
                detail() + " changed offset " + std::to_string(at));
  }
  OSV_REQUIRE(std::equal(expectedRegions.begin(), expectedRegions.end(),
                         once.begin() + layout::kNormalItemSlots.offset),
              "the regions hold the lists as read, cleared behind them", detail());

  const osv::Inventory second = Get();
  OSV_REQUIRE(second == first, "the lists read back as they were written", detail());
  Put(second);
  // Compared with the first written file, not the original: the first write may normalise
  // categories and clear slots, and only from then on must the bytes stand still.
  OSV_REQUIRE(ReadWhole() == once, "a second read and write changes nothing", detail());
  // Removed after every input, since libFuzzer ends without running static destructors.
  std::error_code error;
  // The error code keeps a failed removal from throwing; the next input's WriteWhole truncates
  // whatever is left.
  fs::remove(SavePath(), error);
  return 0;
}
