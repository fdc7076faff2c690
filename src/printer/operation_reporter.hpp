#pragma once
// Whoever started a printer operation, as the operation meets them: the
// menu's screens, or a caller without a screen (a command run from the
// shell, the print system's backend). The operations put the same bytes on
// the printer line either way; everything they tell, and the few things they
// ask, goes through here, so that a caller decides where it shows and what
// it answers. ScreenReporter (printer/screen_reporter.hpp) is the menu's.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pages/print_style.hpp"
#include "printer/line/printer_messages.hpp"

namespace pagewerk {

// How far the body of a job (the page stream, or the file's bytes) has got.
struct SendProgress {
  std::uint64_t handedOver = 0;  // given to the printer line
  std::uint64_t taken = 0;       // of those, what has left through the line
};

// Every complete message from the printer comes through messageReceived, in
// order, as soon as the operation's monitor has cut it, also the answers to
// a reset or a status request.
class OperationReporter : public MessageReceiver {
 public:
  // Opens the printer line on channel 2 (openChannel with the printer's
  // device string), deciding what to do while the printer does not answer.
  // False when it gives up: channel 2 is closed then.
  virtual bool connect() = 0;

  // A text job's style, asked after the job's first commands.
  virtual PrintStyle chooseStyle() = 0;

  // A PDF is being made PostScript before the printer line opens: what is
  // converted and the converter's page (each call the whole status line),
  // and, when it cannot be converted, why. Nothing is sent then.
  virtual void conversionStatus(std::string_view status) = 0;
  virtual void notConverted(std::string_view reason) = 0;

  // The body of a job is about to go (after the job's first commands and
  // the pause that lets the printer take them). bodySize: its bytes, when
  // the operation knows them (a converted PDF); the caller may know them
  // from elsewhere.
  virtual void sendingStarts(std::optional<std::uint64_t> bodySize) = 0;
  // After each text line or chunk handed to the line, before the look at
  // the printer's messages: what was sent as the screen shows it (the
  // screen's code page, at most a row's width of a text line).
  virtual void sent(std::string_view shown, const SendProgress& progress) = 0;
  // After a page that the layout ended.
  virtual void pageEnded() = 0;
  // The body goes compressed ("LZW" or "Flate"): once before it starts
  // (nothing sent yet), then whenever the bytes on the line as a share of
  // the body's own bytes, in per cent, change.
  virtual void compressedSoFar(std::string_view name, std::optional<int> percent) {
    (void)name;
    (void)percent;
  }
  // The language level query went, as a job of its own between the job's
  // first commands and its body: its end-of-job byte brings the printer's
  // answer to it like theirs (a caller counting those must count one more).
  virtual void languageLevelAsked() {}
  // Before a text job's first line, when the encoding the locale chose (by
  // its name in PAGEWERK_TEXT_ENCODING) decodes the text: a user who set
  // nothing learns why the characters come out as they do.
  virtual void localeEncodingDecodes(std::string_view encodingName) { (void)encodingName; }
  // The job's closing commands have been handed to the line, which is still
  // open: a caller that must know how the printer took the job (the print
  // system's backend waits for the printer's own end of job) may watch its
  // messages here (watchPrinterMessages) before the line is drained and
  // closed. Nobody else need wait.
  virtual void jobEnding() {}
  // The job's closing commands have gone and the line is closed.
  virtual void jobSent(const SendProgress& progress) = 0;

  // A reset: before it connects, and once both answers have been looked at
  // (before the line closes).
  virtual void resetStarts() = 0;
  virtual void resetDone() = 0;
};

}  // namespace pagewerk
