// The writes one save makes, gathered before the file is touched, so that the guards can see
// every byte that will change (and to what) before the first write.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "savefile/layout.h"
#include "savefile/save_file.h"

namespace osv {

class PlannedWrites : public ByteWriter {
 public:
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override;

  // Every byte the writes touch, as disjoint regions in file order.
  std::vector<layout::Region> Regions() const;
  // Makes the writes on `file`, in the order they were planned.
  void PerformOn(ByteWriter& file) const;

  struct Step {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
  };
  // In the order they are made; a byte may be written more than once (a list cleared, then
  // filled).
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

}  // namespace osv
