#pragma once
// A test session whose first serial port is an in-memory line.

#include <cstdint>

#include "console/files/channels.hpp"
#include "printer/line/printer_line.hpp"
#include "printer/line/printer_line_opener.hpp"
#include "support/memory_line.hpp"
#include "support/test_session.hpp"

namespace pagewerk::testing {

struct PrinterFixture {
  PrinterFixture() { t->devices = &opener; }
  ~PrinterFixture() { t->devices = nullptr; }

  // Opens channel 2 the way connectPrinter does, without the dialogue.
  void openLine() {
    openChannel(*t, printerDeviceString, printerChannel, printerRecordLength, ChannelMode::randomAccess);
  }

  TestSession t;
  MemoryLine line{t.clock};
  PrinterLineOpener opener{*t, line};
};

}  // namespace pagewerk::testing
