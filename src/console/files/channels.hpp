#pragma once
// The channel operations: files and devices reached through numbered channels.
// The print items on a channel write their exact bytes; a text file is read
// line by line by the rules of files/text_reading.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/channel.hpp"

namespace pagewerk {

class Session;

inline constexpr int defaultRecordLength = -1;

int freeChannel(Session& session);
void openChannel(Session& session, std::string_view name, int channel, int recordLength,
                 ChannelMode mode);
// Closes the listed channels in order; an empty list closes every open channel.
void closeChannel(Session& session, std::vector<int> channels);
// Closes every channel on the way out of the program: a channel whose close
// fails is dropped all the same, and the others still close. Never raises.
void dropAllChannels(Session& session);

void putText(Session& session, int channel, std::string_view text);
void putInteger(Session& session, int channel, std::int16_t value);
void endLine(Session& session, int channel);
// putText of each item, then endLine, in one call to the channel.
void putTextLine(Session& session, int channel, std::initializer_list<std::string_view> items);
// The channel's room for writing in place (Channel::outputRoom), with the
// failures of putText: on a full disk the entry goes.
Channel::OutputRoom outputRoom(Session& session, int channel, char* written, std::size_t size);

// The open channel with that number (failure 52 when none is): for a reader
// of a long run of lines that is never closed while it reads, so that the
// number is looked up once instead of per line.
Channel& openChannelEntry(Session& session, int channel);

std::string readTextLine(Session& session, int channel);
bool atEnd(Session& session, int channel);
std::string readBytes(Session& session, int count, int channel);
int pendingBytes(Session& session, int channel);

}  // namespace pagewerk
