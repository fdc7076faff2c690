// The PDF's copy for the converter when reading the job's input fails
// midway: the failure travels on, and neither the copy's descriptor nor its
// directory stays behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/failure.hpp"
#include "console/files/channels.hpp"
#include "printer/operation_reporter.hpp"
#include "printer/pdf/pdf_conversion.hpp"
#include "printer/printer_fixture.hpp"
#include "printer/printer_job.hpp"
#include "support/failure_of.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk {
namespace {

using testing::failureOf;
using testing::PrinterFixture;
using testing::TempDir;

class QuietReporter final : public OperationReporter {
 public:
  bool connect() override { return false; }
  PrintStyle chooseStyle() override { return stylePresets[0]; }
  void conversionStatus(std::string_view) override {}
  void notConverted(std::string_view) override {}
  void sendingStarts(std::optional<std::uint64_t>) override {}
  void sent(std::string_view, const SendProgress&) override {}
  void pageEnded() override {}
  void jobSent(const SendProgress&) override {}
  void messageReceived(std::string_view) override {}
  void resetStarts() override {}
  void resetDone() override {}
};

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(PdfCopy, AReadThatFailsMidwayLeavesNoDescriptorAndNoFilesBehind) {
  PrinterFixture f;
  TempDir temporary;
  testing::ScopedVariable tmpdir("TMPDIR", temporary.path().string());
  // The job's input is a line that went away: its next read fails with 57.
  openChannel(*f.t, printerDeviceString, jobInputChannel, printerRecordLength, ChannelMode::randomAccess);
  f.line.vanish();
  QuietReporter reporter;
  const std::size_t before = openDescriptors();
  EXPECT_EQ(failureOf([&] { convertPdf(*f.t, "%PDF-1.4\n", reporter); }), failure::deviceIoError);
  EXPECT_EQ(openDescriptors(), before) << "the copy's descriptor was left open";
  EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
  closeChannel(*f.t, {jobInputChannel});
}

}  // namespace
}  // namespace pagewerk
