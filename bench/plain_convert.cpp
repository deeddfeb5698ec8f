// Runs the plain step-by-step conversion kept for differential checks on a
// file, so the benchmark can check the tool against it on every input:
//   bench_plain IN OUT
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "plain_filter_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(argv[2], std::ios::binary);
  out << PlainConvertFilterText(text);
  return in.bad() || !out.flush() ? 1 : 0;
}
