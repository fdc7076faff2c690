/*
 * Turns operations on a channel number into calls on the Channel installed under it. openChannel
 * checks its arguments in a fixed order, then installs a device or a disk file; writes pass
 * through writeOn, which drops the entry when the disk is full, while reads go straight to the
 * entry. The session's channel table is the state they share, so a number has to be opened before
 * it is written or read.
 */
#include "console/files/channels.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "console/files/disk_files.hpp"
#include "console/failure.hpp"
#include "console/print_item_text.hpp"
#include "console/session.hpp"

namespace pagewerk {

namespace {

constexpr std::array<std::string_view, 9> deviceNames = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                         "LPT1", "LPT2", "LPT3", "PIPE"};

// "COM1:..." and the like name a device, not a disk file; returns its four
// upper-case letters, or an empty string for a disk file name.
std::string deviceNameOf(std::string_view name) {
  // The colon must be the fifth character: "com1:9600" gives "COM1", while "LPT1" alone or
  // "C:\A.TXT" counts as a disk file name.
  if (name.size() < 5 || name[4] != ':') return {};
  std::string head(name.substr(0, 4));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return std::find(deviceNames.begin(), deviceNames.end(), head) != deviceNames.end() ? head : std::string{};
}

// Compares the paths as spelled; the same host file reached under another name is caught later, in
// openDiskFile. A device's empty path matches no disk file.
bool pathOpenAnywhere(const Session& session, const std::string& fullPath) {
  for (int number = ChannelTable::lowest; number <= ChannelTable::highest; ++number) {
    const Channel* entry = session.channels.find(number);
    if (entry && entry->fullPath() == fullPath) return true;
  }
  return false;
}

// A full disk has closed the file: its entry goes before the failure travels
// on. After any other failure the channel stays as it was.
template <class Action>
void removingOnDiskFull(Session& session, int number, Action&& action) {
  try {
    action();
  } catch (const Failure& failed) {
    if (failed.kind() == Failure::Kind::failure && failed.number() == failure::diskFull) {
      // This destroys the channel, so a reference or room obtained from it earlier must not be
      // used after the throw.
      session.channels.remove(number);
    }
    throw;
  }
}

template <class Write>
void writeOn(Session& session, int channel, Write&& write) {
  Channel& entry = openChannelEntry(session, channel);
  removingOnDiskFull(session, channel, [&] { write(entry); });
}

// A free number is passed over without a failure. When close() fails for another reason than a
// full disk, the throw skips the remove below, and the number can be closed again.
void closeOne(Session& session, int number) {
  Channel* entry = session.channels.find(number);
  if (!entry) return;
  removingOnDiskFull(session, number, [&] { entry->close(); });
  session.channels.remove(number);
}

// The first failure ends the loop: if channel 3 fails, 4 to 255 stay as they were.
void closeAllChannels(Session& session) {
  for (int number = ChannelTable::lowest; number <= ChannelTable::highest; ++number) closeOne(session, number);
}

}  // namespace

Channel& openChannelEntry(Session& session, int channel) {
  Channel* entry = session.channels.find(channel);
  if (!entry) raiseFailure(failure::badFileNameOrNumber);
  return *entry;
}

// Gives the lowest free number but does not reserve it; a second call before openChannel returns
// the same one.
int freeChannel(Session& session) {
  for (int number = ChannelTable::lowest; number <= ChannelTable::highest; ++number) {
    if (!session.channels.find(number)) return number;
  }
  // Every channel in use: no number is free.
  raiseFailure(failure::tooManyFiles);
}

void openChannel(Session& session, std::string_view name, int channel, int recordLength, ChannelMode mode) {
  if (name.empty()) raiseFailure(failure::badFileNameOrNumber);
  const std::string device = deviceNameOf(name);
  std::optional<FileName> file;
  if (device.empty()) {
    file = fileNameOf(session, name);
    if (file->hasWildcard) raiseFailure(failure::badFileName);
  }
  // Must come before find, which answers null for a bad number as for a free one, and before
  // install, which does not check.
  if (!ChannelTable::validNumber(channel)) raiseFailure(failure::badFileNameOrNumber);
  if (session.channels.find(channel)) raiseFailure(failure::fileAlreadyOpen);
  // The default is -1 and has to be let through by name: -1 and 128 pass, 0 and -2 are refused.
  if (recordLength != defaultRecordLength && recordLength <= 0) raiseFailure(failure::illegalFunctionCall);
  if (!device.empty()) {
    // Devices are reached only as the printer line; a device name typed
    // where a file is wanted (at "filename: ", say) names no file to read.
    if (mode != ChannelMode::randomAccess || !session.devices) raiseFailure(failure::deviceUnavailable);
    session.channels.install(channel, session.devices->open(device, name, recordLength));
    return;
  }
  const std::string fullPath = file->fullPath();
  if (mode == ChannelMode::output && pathOpenAnywhere(session, fullPath)) raiseFailure(failure::fileAlreadyOpen);
  // The file is opened before install runs, so a failure leaves the number free.
  session.channels.install(channel, openDiskFile(session, *file, mode));
}

void closeChannel(Session& session, std::vector<int> channels) {
  if (channels.empty()) {
    closeAllChannels(session);
    return;
  }
  // A number listed twice does no harm, as the second closeOne finds no entry.
  for (int number : channels) closeOne(session, number);
}

void dropAllChannels(Session& session) {
  for (int number = ChannelTable::lowest; number <= ChannelTable::highest; ++number) {
    Channel* entry = session.channels.find(number);
    if (!entry) continue;
    try {
      entry->close();
    } catch (const Failure&) {
      // On the way out nothing more can be done for this one; the rest still close.
    }
    session.channels.remove(number);
  }
}

void putText(Session& session, int channel, std::string_view text) {
  writeOn(session, channel, [&](Channel& entry) { entry.write(text); });
}

void putInteger(Session& session, int channel, std::int16_t value) {
  writeOn(session, channel, [&](Channel& entry) { entry.write(numberItemText(value)); });
}

void endLine(Session& session, int channel) {
  writeOn(session, channel, [](Channel& entry) { entry.writeLineEnd(); });
}

void putTextLine(Session& session, int channel, std::initializer_list<std::string_view> items) {
  writeOn(session, channel, [&](Channel& entry) { entry.writeLine(items); });
}

Channel::OutputRoom outputRoom(Session& session, int channel, char* written, std::size_t size) {
  Channel::OutputRoom room;
  // Lending room can first send earlier bytes to the host and so meet a full disk, hence writeOn.
  writeOn(session, channel, [&](Channel& entry) { room = entry.outputRoom(written, size); });
  return room;
}

std::string readTextLine(Session& session, int channel) { return openChannelEntry(session, channel).readTextLine(); }

bool atEnd(Session& session, int channel) { return openChannelEntry(session, channel).atEnd(); }

std::string readBytes(Session& session, int count, int channel) {
  Channel& entry = openChannelEntry(session, channel);
  if (count < 0) raiseFailure(failure::illegalFunctionCall);
  // Returns before the entry is asked, so a count of 0 raises nothing even on an output file,
  // which refuses other reads.
  if (count == 0) return {};
  return entry.readBytes(count);
}

int pendingBytes(Session& session, int channel) { return openChannelEntry(session, channel).pendingBytes(); }

}  // namespace pagewerk
