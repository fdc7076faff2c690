/*
 * Keeps the channels in an array indexed by their number, null meaning a free number; find checks
 * the range, while install and remove index without a check and rely on the caller for it.
 */
#pragma once
// The channel table: at most one open channel per number 1 to 255.

#include <array>
#include <memory>

#include "console/files/channel.hpp"

namespace pagewerk {

class ChannelTable {
 public:
  static constexpr int lowest = 1;
  static constexpr int highest = 255;

  static bool validNumber(int number) { return number >= lowest && number <= highest; }
  Channel* find(int number) const {
    return validNumber(number) ? entries_[static_cast<std::size_t>(number)].get() : nullptr;
  }
  void install(int number, std::unique_ptr<Channel> channel) {
    entries_[static_cast<std::size_t>(number)] = std::move(channel);
  }
  // Moving the pointer out leaves null in the slot, so the number is free again.
  std::unique_ptr<Channel> remove(int number) {
    return std::move(entries_[static_cast<std::size_t>(number)]);
  }

 private:
  std::array<std::unique_ptr<Channel>, highest + 1> entries_{};
};

}  // namespace pagewerk
