#pragma once
// One open channel: a disk file in one of its three modes, or a device (the
// printer line). The channel table owns them; the channel operations check the
// number and dispatch here. Each implementation raises the failure numbers of
// its own mode (for example 54 for writing on an input file).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pagewerk {

enum class ChannelMode { input, output, binary, randomAccess };

// The host file behind a channel, whatever name reached it (another drive
// letter, a link): its device and inode.
struct HostFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const HostFileIdentity&) const = default;
};

class Channel {
 public:
  virtual ~Channel() = default;

  virtual ChannelMode mode() const = 0;
  // The full path of a disk file ("C:\DOCS\A.TXT"); empty for a device.
  virtual const std::string& fullPath() const = 0;
  // The host file of a disk file; nothing for a device.
  virtual std::optional<HostFileIdentity> hostFile() const { return std::nullopt; }

  // The bytes of putText and putInteger, unchanged.
  virtual void write(std::string_view bytes) = 0;
  // What endLine sends: 13 10 on a file, 13 alone on the printer line.
  virtual void writeLineEnd() = 0;
  // A whole line: the items, then the line end, with the same bytes and
  // failures as one write per item and writeLineEnd. A channel may gather
  // them, which saves a call per item on a long run of lines.
  virtual void writeLine(std::initializer_list<std::string_view> items) {
    for (std::string_view item : items) write(item);
    writeLineEnd();
  }

  // Room in the channel's own output buffer, for a writer of a long run of
  // lines who puts their bytes there itself instead of passing items: the
  // bytes of the room lent last, from its start up to written (null on the
  // first call), count as written, the same as putText of them; the room
  // lent holds at least size bytes and comes with the bytes that end a line
  // here. Empty when the channel lends none (the default); then the writer
  // passes items. Until the next call the channel is used for nothing else.
  struct OutputRoom {
    std::span<char> bytes;
    std::string_view lineEnd;
  };
  virtual OutputRoom outputRoom(char* written, std::size_t size) {
    (void)written;
    (void)size;
    return {};
  }

  virtual std::string readTextLine() = 0;
  // The next lines, at least one and at most lines.size(), each seen in the
  // channel's own buffer where it lies there whole, or put in room, a string
  // the caller keeps: a long run of reads then copies few lines and makes no
  // string per line. Returns how many. The views last until the next
  // operation on the channel.
  virtual std::size_t readTextLines(std::span<std::string_view> lines, std::string& room) {
    room = readTextLine();
    lines[0] = room;
    return 1;
  }
  // The last line of the last readTextLines run is only a part of a line:
  // the next run starts with the rest of it (a long line, read in the same
  // memory as a short one).
  virtual bool textLineGoesOn() { return false; }
  virtual bool atEnd() = 0;
  // Whether the text still to be read holds a byte past 127 before its end
  // mark: a disk file looks at all of it; one that cannot be read ahead (a
  // pipe) tells from what has been read so far. A channel that cannot look
  // says yes, so that its text is decoded.
  virtual bool textAheadBeyondAscii() { return true; }
  virtual std::string readBytes(int count) = 0;
  virtual int pendingBytes() { return 0; }

  // Writes what is buffered and releases the file or device. When it throws
  // the full disk, the file is closed all the same and the table removes the
  // entry; after any other failure the entry stays in the table. (On the way
  // out, dropAllChannels removes every entry whatever close() did.)
  virtual void close() = 0;
};

// Opens the devices that a name like "COM1:9600,N,8,1" names. The console
// knows the device names but not how to reach the hardware; the layer that
// does installs an opener in the session.
class DeviceOpener {
 public:
  virtual ~DeviceOpener() = default;
  // deviceName is the four upper-case letters ("COM1"); typedName is the whole name as typed ("COM1:9600,N,8,1").
  // Returns the open channel, or raises the failure number (68 when absent).
  virtual std::unique_ptr<Channel> open(std::string_view deviceName, std::string_view typedName,
                                        int recordLength) = 0;
};

}  // namespace pagewerk
