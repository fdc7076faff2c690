#pragma once
// A job broken off on the way (the break key, a signal, a failure) is ended
// on the printer too: else the printer stays inside a half-sent program,
// waiting for the rest of it, until someone resets it.

namespace pagewerk {

class Session;
class PrinterLine;

// The printer line on channel 2, or null when channel 2 is not one.
PrinterLine* openPrinterLine(Session& session);

// When channel 2 is the printer line and some byte has gone out on it since
// it opened: drops what is still queued, sends the interrupt byte and then
// the end-of-job byte, and waits for them as the close would (at most
// abandonWait on a line that stands still). The break key and the signals
// do not cut it short, and it never fails; the line stays open, for the
// close that follows. Anything else does nothing.
void endBrokenOffJob(Session& session) noexcept;

// Stands for the job from its first byte until it has ended its usual way:
// left any other way (unwound by a failure or an ending), it ends the job
// on the printer before the line is closed.
class JobOnPrinter {
 public:
  explicit JobOnPrinter(Session& session) : session_(session) {}
  ~JobOnPrinter() {
    if (!ended_) endBrokenOffJob(session_);
  }
  JobOnPrinter(const JobOnPrinter&) = delete;
  JobOnPrinter& operator=(const JobOnPrinter&) = delete;

  // Every byte of the job, its closing commands included, has left.
  void ended() { ended_ = true; }

 private:
  Session& session_;
  bool ended_ = false;
};

}  // namespace pagewerk
