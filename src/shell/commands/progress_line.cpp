/*
 * Turns the figures of a running job into one line of text, with no state kept between calls. A
 * rate is worked out first, if there is enough to base it on; with a known total it becomes the
 * time left, otherwise it is shown itself. Byte counts and rates share one formatter, so they
 * change units at the same sizes.
 */
#include "shell/commands/progress_line.hpp"

#include <cmath>
#include <cstdio>

namespace pagewerk {

namespace {

// A rate needs a little time behind it, or the first bytes (which the
// program hands over faster than the line takes them) make it wild.
constexpr double rateAfterSeconds = 1.0;

// Rounds to the nearest second and shows hours only when needed: 36.4 gives "0:36", 3725 gives
// "1:02:05". The value must not be negative.
std::string duration(double seconds) {
  const auto whole = static_cast<unsigned long long>(std::llround(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

// Counts stay exact up to 10239 bytes; 10240 becomes "10.0 KiB".
std::string byteCount(std::uint64_t bytes) {
  char text[32];
  if (bytes < 10 * 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024ull * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
  }
  return text;
}

std::string progressText(const ProgressFigures& figures) {
  // Requiring taken bytes keeps the rate above zero, so the division by it below is sound.
  const bool rateKnown = figures.seconds >= rateAfterSeconds && figures.taken > 0;
  const double rate = rateKnown ? static_cast<double>(figures.taken) / figures.seconds : 0;
  std::string text = figures.name + ": ";
  if (figures.total) {
    const std::uint64_t total = *figures.total;
    // Capped at the total, so that the unsigned subtraction below cannot wrap and the percentage
    // stops at 100.
    const std::uint64_t taken = figures.taken < total ? figures.taken : total;
    // The division rounds down, so 100% appears only once everything is taken; an empty body
    // counts as complete.
    const auto percent = total == 0 ? 100ull : static_cast<unsigned long long>(taken * 100 / total);
    text += byteCount(taken) + " of " + byteCount(total) + " (" + std::to_string(percent) + "%), ";
    text += rateKnown ? duration(static_cast<double>(total - taken) / rate) + " left" : "--:-- left";
  } else {
    text += byteCount(figures.taken) + " sent, ";
    text += rateKnown ? byteCount(static_cast<std::uint64_t>(std::llround(rate))) + "/s" : "--/s";
  }
  return text;
}

}  // namespace pagewerk
