// Lines of a data file under catalogue/data, compiled in by the build.
#pragma once

#include <cstddef>

namespace osv::data {

struct EmbeddedLines {
  const char* const* lines;
  std::size_t count;
};

extern const EmbeddedLines kRosterLines;
extern const EmbeddedLines kItemLines;

}  // namespace osv::data
