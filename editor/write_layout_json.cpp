// A build step: writes both windows' layouts as JSON, for the page.
//   osv_write_layout_json OUT_FILE
#include <fstream>
#include <iostream>

#include "editor/window_layout.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: osv_write_layout_json OUT_FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << osv::editor::WindowLayoutJson();
  out.close();
  if (!out) {
    std::cerr << "osv_write_layout_json: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
