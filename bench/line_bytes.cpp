// The bytes a file costs on the printer line as a compressed job's body:
// the program's own encoder (src/printer/compression) over the whole file,
// LZW and Flate, beside the file's own size.
//
//   line-bytes FILE   prints "FILE-BYTES LZW-BYTES FLATE-BYTES"
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "printer/compression/compressed_job.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: line-bytes FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return 1;
  std::cout << file.size();
  for (const auto kind : {pagewerk::Compression::lzw, pagewerk::Compression::flate}) {
    pagewerk::CompressedJob job(kind, [](std::string_view) {});
    // In the pieces of 60 bytes that choice 3 sends.
    for (std::size_t at = 0; at < file.size(); at += 60) job.write(std::string_view(file).substr(at, 60));
    job.finish();
    std::cout << ' ' << job.lineBytes();
  }
  std::cout << '\n';
}
