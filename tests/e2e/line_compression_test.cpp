// PAGEWERK_LINE_COMPRESSION in the real binary.
#include <gtest/gtest.h>

#include <string>

#include "e2e/printing_e2e.hpp"
#include "support/scoped_variable.hpp"

namespace pagewerk::testing {
namespace {

TEST(LineCompression, AnUnknownValueIsRefusedAtStartWithExitStatusTwo) {
  for (const char* value : {"yes", "gzip", "lzw2"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const ScopedVariable compression("PAGEWERK_LINE_COMPRESSION", value);
    const ScriptedRun run = runScripted(dir.path(), "", dir.path() / "no-printer", 10);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript, "") << "the program started";
    EXPECT_EQ(dir.read("errors"),
              "pagewerk: PAGEWERK_LINE_COMPRESSION must be off, auto, lzw or flate (or unset for auto with a PDF and "
              "off otherwise).\n");
  }
}

}  // namespace
}  // namespace pagewerk::testing
