#pragma once
// The printer message monitor: takes what the printer has sent since the last
// look, cuts it into messages and shows each in the message window (rows 13
// to 24), scrolling older ones up.

#include <string_view>

#include "console/clock.hpp"

namespace pagewerk {

class Session;

inline constexpr int messageWindowTop = 13;
inline constexpr int messageWindowBottom = 24;

// How long the monitor waits, and how often it looks meanwhile.
// A closer that arrived last waits this long for its carriage return and line
// feed (two bytes take 2 ms at 9600 bits per second).
inline constexpr Milliseconds lineEndPatience{250};
// An opener whose closer has not come: once nothing has arrived for this
// long, or this long has passed in all, what arrived is shown as it is, so a
// stray opener cannot hold the program.
inline constexpr Milliseconds closerQuietPatience{2000};
inline constexpr Milliseconds closerTotalPatience{30000};
inline constexpr Milliseconds monitorPollInterval{10};

// Whoever is told of each message as it is cut: the message window of the
// sending screen, or a reporter that has no screen.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // One complete message (never empty), as the printer sent it.
  virtual void messageReceived(std::string_view message) = 0;
};

// Precondition: the printer line is open on channel 2. Takes every byte
// waiting, cuts it into messages and hands each to receiver, waiting for
// the rest of a message whose opener has come; returns when everything
// taken has been handed on.
void watchPrinterMessages(Session& session, MessageReceiver& receiver);

// After the last byte of a job the printer's answers to it are still on
// their way (over a network they come after a round trip or two): the look
// after the job goes on until the line has been quiet this long since the
// last byte left and the last answer came, and at most this long in all.
inline constexpr Milliseconds afterJobQuiet{500};
inline constexpr Milliseconds afterJobLimit{2000};

// The last look of a job: watchPrinterMessages until the line has been
// quiet (afterJobQuiet), at most afterJobLimit. Precondition as above.
void watchMessagesAfterJob(Session& session, MessageReceiver& receiver);

// One message at the foot of the message window, older ones scrolled up.
void showPrinterMessage(Session& session, std::string_view message);

// watchPrinterMessages into the message window. Returns when everything
// taken has been shown; with anything shown, the text window is the message
// window and the cursor at row 24, column 1.
void showPrinterMessages(Session& session);

}  // namespace pagewerk
