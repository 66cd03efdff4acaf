// Writes synthetic saves for the scripts: osv_bench_save FILE...
#include <cstdio>
#include <exception>

#include "bench/synthetic_save.h"

int main(int argc, char** argv) {
  try {
    for (int i = 1; i < argc; ++i)
      osv::bench::WriteSyntheticSave(argv[i], static_cast<unsigned>(i));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "osv_bench_save: %s\n", failure.what());
    return 1;
  }
  return argc > 1 ? 0 : 2;
}
