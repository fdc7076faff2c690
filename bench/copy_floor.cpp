// The floor that a conversion is measured against: reads a file and writes
// a given number of bytes to a new file, both 256 KiB per system call as the
// converter does, and does nothing else. The writes keep pace with the reads
// (output bytes in proportion to the input read so far), as a converter's do.
//
//   copy-floor INPUT OUTPUT OUTPUT-BYTES

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t bufferSize = 256 * 1024;

void fail(const char* what) {
  std::fprintf(stderr, "copy-floor: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

void writeAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(descriptor, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: copy-floor INPUT OUTPUT OUTPUT-BYTES\n");
    return 2;
  }
  const int input = ::open(argv[1], O_RDONLY);
  if (input < 0) fail(argv[1]);
  const int output = ::open(argv[2], O_WRONLY | O_CREAT, 0666);
  if (output < 0) fail(argv[2]);
  const auto outputBytes = static_cast<unsigned long long>(std::strtoull(argv[3], nullptr, 10));
  const off_t inputBytes = ::lseek(input, 0, SEEK_END);
  if (inputBytes < 0 || ::lseek(input, 0, SEEK_SET) != 0) fail("lseek");

  std::vector<char> readBuffer(bufferSize);
  // Bytes of the kind a conversion writes, so that the pages are not all zero.
  std::vector<char> writeBuffer(bufferSize, 'x');
  unsigned long long read = 0;
  unsigned long long written = 0;
  for (;;) {
    const ssize_t got = ::read(input, readBuffer.data(), readBuffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("read");
    }
    if (got == 0) break;
    read += static_cast<unsigned long long>(got);
    const unsigned long long owed =
        inputBytes > 0 ? static_cast<unsigned long long>(static_cast<long double>(outputBytes) * read / inputBytes)
                       : 0;
    while (owed >= written + bufferSize) {
      writeAll(output, writeBuffer.data(), bufferSize);
      written += bufferSize;
    }
  }
  while (written < outputBytes) {
    const std::size_t piece = outputBytes - written < bufferSize ? outputBytes - written : bufferSize;
    writeAll(output, writeBuffer.data(), piece);
    written += piece;
  }
  if (::close(output) != 0) fail("close");
  ::close(input);
  return 0;
}
