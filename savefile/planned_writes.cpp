/*
 * Queues writes with their own copies of the bytes, reports the merged ranges they cover, and
 * replays them on a real writer.
 */
#include "savefile/planned_writes.h"

#include <algorithm>

namespace osv {

void PlannedWrites::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  steps_.push_back({offset, {bytes.begin(), bytes.end()}});
}

std::vector<layout::Region> PlannedWrites::Regions() const {
  std::vector<layout::Region> touched;
  for (const Step& step : steps_) {
    if (!step.bytes.empty())
      touched.push_back({step.offset, static_cast<std::int64_t>(step.bytes.size())});
  }
  std::sort(touched.begin(), touched.end(),
            [](const layout::Region& a, const layout::Region& b) { return a.offset < b.offset; });
  std::vector<layout::Region> merged;
  for (const layout::Region& region : touched) {
    // Touching regions join too: 5760 with length 60 and 5820 with length 10 become 5760 with
    // length 70. The max keeps the longer end when a region lies inside the previous one.
    if (!merged.empty() && region.offset <= merged.back().end()) {
      merged.back().length = std::max(merged.back().end(), region.end()) - merged.back().offset;
    } else {
      merged.push_back(region);
    }
  }
  return merged;
}

void PlannedWrites::PerformOn(ByteWriter& file) const {
  // Where steps overlap, the later one wins, so clearing zeros must stay ahead of the slots.
  for (const Step& step : steps_) file.WriteAt(step.offset, step.bytes);
}

}  // namespace osv
