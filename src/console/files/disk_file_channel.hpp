#pragma once
// A disk file open on a channel, in one of the three file modes, over a host
// file descriptor that it owns.
//
// Output goes through a buffer in 512-byte units as far as anyone can see:
// the old contents of the file stay until the first 512 bytes are written (or
// the channel is closed), and a full disk closes the file. Behind that, bytes
// are handed to the host 256 KiB at a time, so that a long conversion costs a
// system call per 256 KiB rather than per 512 bytes. Input is read the same
// way, 256 KiB per read.

#include <optional>
#include <string>
#include <vector>

#include "console/file_descriptor.hpp"
#include "console/files/descriptor_wait.hpp"
#include "console/files/channel.hpp"
#include "console/files/text_reading.hpp"

namespace pagewerk {

// A descriptor the channel was handed rather than opened (a command's
// standard input or output): its old contents are not the channel's to
// replace, and its waits go through wait, when given.
struct HandedDescriptor {
  DescriptorWait* wait = nullptr;
};

// A file the channel opened whose reads go through wait: a host file may
// block on a read (/proc/kmsg, read through a drive set to /proc), and the
// wait lets a terminating signal end that.
struct WaitedReads {
  DescriptorWait* wait = nullptr;
};

class DiskFileChannel final : public Channel, private ByteSource {
 public:
  static constexpr std::size_t bufferUnit = 512;
  static constexpr std::size_t hostBufferSize = TextReader::bufferSize;
  static constexpr std::string_view lineEnd = "\r\n";

  // Takes the descriptor of a file opened for the mode (without truncation
  // for output: the old contents go at the first written unit).
  DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath);
  // The channel still closes the descriptor.
  DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath, HandedDescriptor handed);
  DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath, WaitedReads reads);
  ~DiskFileChannel() override;
  DiskFileChannel(const DiskFileChannel&) = delete;
  DiskFileChannel& operator=(const DiskFileChannel&) = delete;

  ChannelMode mode() const override { return mode_; }
  const std::string& fullPath() const override { return fullPath_; }
  std::optional<HostFileIdentity> hostFile() const override { return hostFile_; }

  void write(std::string_view bytes) override;
  void writeLineEnd() override;
  void writeLine(std::initializer_list<std::string_view> items) override;
  // In output mode, room in the buffer, handed to the host by the same rule
  // as written items; no room in the other modes.
  OutputRoom outputRoom(char* written, std::size_t size) override;
  std::string readTextLine() override;
  std::size_t readTextLines(std::span<std::string_view> lines, std::string& room) override;
  bool textLineGoesOn() override { return reader_.has_value() && reader_->lineGoesOn(); }
  bool atEnd() override;
  std::string readBytes(int count) override;
  bool textAheadBeyondAscii() override;
  // Writes what is buffered and closes the file. On a full disk (61) the file
  // is closed all the same; after any other failure it stays open with its
  // bytes, and a later close tries again.
  void close() override;

 private:
  std::size_t readSome(char* into, std::size_t capacity) override;
  void makeRoom(std::size_t size);
  void append(std::string_view bytes);
  // append when makeRoom has already made room for the bytes.
  void appendInRoom(std::string_view bytes);
  void writeBuffered();
  void writeBufferedWhenDue();
  void readableMode() const;
  void discardOldContents();
  void waitToWrite(std::size_t written);
  void releaseFile();

  FileDescriptor descriptor_;
  ChannelMode mode_;
  std::string fullPath_;
  std::optional<HostFileIdentity> hostFile_;
  std::optional<TextReader> reader_;  // input mode
  // Output mode: the first pendingSize_ bytes are not yet handed to the host.
  std::vector<char> pending_;
  std::size_t pendingSize_ = 0;
  bool replacePending_ = true;        // output mode
  bool moreData_ = true;              // binary mode
  DescriptorWait* readWait_ = nullptr;
  DescriptorWait* writeWait_ = nullptr;
};

}  // namespace pagewerk
