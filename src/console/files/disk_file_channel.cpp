#include "console/files/disk_file_channel.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.hpp"
#include "console/files/host_errors.hpp"

namespace pagewerk {

DiskFileChannel::DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath)
    : descriptor_(descriptor), mode_(mode), fullPath_(std::move(fullPath)) {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) == 0) {
    hostFile_ = HostFileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  }
  if (mode_ == ChannelMode::input) reader_.emplace(static_cast<ByteSource&>(*this));
  if (mode_ == ChannelMode::output) pending_.resize(hostBufferSize);
}

DiskFileChannel::DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath, HandedDescriptor handed)
    : DiskFileChannel(descriptor, mode, std::move(fullPath)) {
  replacePending_ = false;
  readWait_ = writeWait_ = handed.wait;
}

DiskFileChannel::DiskFileChannel(int descriptor, ChannelMode mode, std::string fullPath, WaitedReads reads)
    : DiskFileChannel(descriptor, mode, std::move(fullPath)) {
  readWait_ = reads.wait;
}

// Only a channel dropped on the way out gets here with its file open (the
// descriptor closes itself); what could be written was tried by close() first.
DiskFileChannel::~DiskFileChannel() = default;

void DiskFileChannel::write(std::string_view bytes) {
  if (mode_ == ChannelMode::input) raiseFailure(failure::badFileMode);
  if (mode_ != ChannelMode::output) {
    // A binary channel refuses at its first byte: an empty item passes.
    if (!bytes.empty()) raiseFailure(failure::badFileMode);
    return;
  }
  append(bytes);
  writeBufferedWhenDue();
}

void DiskFileChannel::writeLineEnd() { write(lineEnd); }

void DiskFileChannel::writeLine(std::initializer_list<std::string_view> items) {
  if (mode_ != ChannelMode::output) {
    // The item by item way raises the failure of the mode.
    Channel::writeLine(items);
    return;
  }
  std::size_t size = lineEnd.size();
  for (std::string_view item : items) size += item.size();
  makeRoom(size);
  for (std::string_view item : items) appendInRoom(item);
  appendInRoom(lineEnd);
  writeBufferedWhenDue();
}

// The buffer keeps its room between host writes; a line that does not fit
// grows it, so that every line is handed on whole as before.
void DiskFileChannel::makeRoom(std::size_t size) {
  if (pending_.size() - pendingSize_ < size) pending_.resize(pendingSize_ + size);
}

void DiskFileChannel::append(std::string_view bytes) {
  makeRoom(bytes.size());
  appendInRoom(bytes);
}

void DiskFileChannel::appendInRoom(std::string_view bytes) {
  if (bytes.empty()) return;  // an empty view may point nowhere
  std::memcpy(pending_.data() + pendingSize_, bytes.data(), bytes.size());
  pendingSize_ += bytes.size();
}

// The first unit replaces the old contents at once; after that the host gets
// the bytes a large buffer at a time.
void DiskFileChannel::writeBufferedWhenDue() {
  const std::size_t due = replacePending_ ? bufferUnit : hostBufferSize;
  if (pendingSize_ >= due) writeBuffered();
}

// Room for a writer in place: the bytes written there are taken as appended,
// the host gets them when due, and the room after them is grown when short.
// The first unit goes to the host alone as with items, and after that a room
// that does not fit in what is left sends the buffer on first, so that a
// long run of rooms never grows it.
Channel::OutputRoom DiskFileChannel::outputRoom(char* written, std::size_t size) {
  if (mode_ != ChannelMode::output) return {};
  if (written != nullptr) pendingSize_ = static_cast<std::size_t>(written - pending_.data());
  writeBufferedWhenDue();
  if (!replacePending_ && pending_.size() - pendingSize_ < size) writeBuffered();
  makeRoom(size);
  return {std::span<char>(pending_.data() + pendingSize_, pending_.size() - pendingSize_), lineEnd};
}

void DiskFileChannel::readableMode() const {
  if (mode_ == ChannelMode::output) raiseFailure(failure::inputPastEnd);
  if (mode_ == ChannelMode::binary) raiseFailure(failure::badFileMode);
}

std::string DiskFileChannel::readTextLine() {
  readableMode();
  std::string room;
  return std::string(reader_->viewLine(room));
}

std::size_t DiskFileChannel::readTextLines(std::span<std::string_view> lines, std::string& room) {
  readableMode();
  return reader_->viewLines(lines, room);
}

bool DiskFileChannel::atEnd() {
  if (mode_ == ChannelMode::output) raiseFailure(failure::badFileMode);
  if (mode_ == ChannelMode::binary) return !moreData_;
  return reader_->atEnd();
}

// The buffer first, which a pipe's first read may have filled with all
// there will be by now; then the rest of the file where it can be read at
// an offset, without moving the reading on.
bool DiskFileChannel::textAheadBeyondAscii() {
  if (mode_ != ChannelMode::input) return false;
  switch (reader_->scanBuffered()) {
    case TextScan::beyondAscii: return true;
    case TextScan::endMark: return false;
    case TextScan::plain: break;
  }
  // A file whose size tells nothing of what lies ahead (/proc/kmsg, whose
  // size is 0) is not read ahead: a read there may block, and takes what it
  // reads away from the file for good.
  struct stat status {};
  const off_t at = ::lseek(descriptor_.get(), 0, SEEK_CUR);
  if (at >= 0 && (::fstat(descriptor_.get(), &status) != 0 || status.st_size <= at)) return false;
  return scanRestOfFile(descriptor_.get()) == FileScan::beyondAscii;
}

std::string DiskFileChannel::readBytes(int count) {
  if (mode_ == ChannelMode::output) raiseFailure(failure::inputPastEnd);
  const auto wanted = static_cast<std::size_t>(count);
  if (mode_ == ChannelMode::input) return reader_->readBytes(wanted);
  std::string bytes(wanted, '\0');
  std::size_t delivered = 0;
  while (delivered < wanted) {
    const std::size_t got = readSome(bytes.data() + delivered, wanted - delivered);
    if (got == 0) break;
    delivered += got;
  }
  bytes.resize(delivered);
  moreData_ = delivered == wanted;
  return bytes;
}

void DiskFileChannel::close() {
  if (descriptor_.get() < 0) return;
  if (mode_ == ChannelMode::output) writeBuffered();
  releaseFile();
}

std::size_t DiskFileChannel::readSome(char* into, std::size_t capacity) {
  for (;;) {
    if (readWait_) readWait_->untilReady(descriptor_.get(), false);
    const ssize_t got = ::read(descriptor_.get(), into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) raiseHostError(errno, HostAccess::read);
  }
}

// A file that is already empty is left alone: truncating it changes nothing
// here, but on ext4 it marks the file as replaced, and closing it then starts
// writing all of it back to the disk at once, while the program waits.
void DiskFileChannel::discardOldContents() {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) raiseHostError(errno, HostAccess::write);
  if (status.st_size != 0 && ::ftruncate(descriptor_.get(), 0) != 0) raiseHostError(errno, HostAccess::write);
  replacePending_ = false;
}

void DiskFileChannel::writeBuffered() {
  if (replacePending_) discardOldContents();
  std::size_t written = 0;
  while (written < pendingSize_) {
    if (writeWait_) waitToWrite(written);
    const ssize_t done = ::write(descriptor_.get(), pending_.data() + written, pendingSize_ - written);
    if (done >= 0) {
      written += static_cast<std::size_t>(done);
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    const std::int16_t number = failureForHostError(error, HostAccess::write);
    if (number == failure::diskFull) {
      // The bytes that did not fit are lost and the file is closed; the
      // channel's entry goes with it.
      pendingSize_ = 0;
      descriptor_.reset();
    } else {
      std::memmove(pending_.data(), pending_.data() + written, pendingSize_ - written);
      pendingSize_ -= written;
    }
    raiseFailure(number);
  }
  pendingSize_ = 0;
}

// An ending raised while waiting keeps the bytes not yet written, as a
// failed write does, for the close on the way out to try again.
void DiskFileChannel::waitToWrite(std::size_t written) {
  try {
    writeWait_->untilReady(descriptor_.get(), true);
  } catch (...) {
    std::memmove(pending_.data(), pending_.data() + written, pendingSize_ - written);
    pendingSize_ -= written;
    throw;
  }
}

void DiskFileChannel::releaseFile() {
  // The descriptor is gone even when close reports an error.
  if (descriptor_.close() != 0 && errno != EINTR) raiseHostError(errno, HostAccess::close);
}

}  // namespace pagewerk
