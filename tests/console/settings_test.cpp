#include "console/settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/scoped_variable.hpp"

namespace pagewerk {
namespace {

using testing::ScopedVariable;

TextEncoding encodingFrom(std::optional<std::string> value) {
  ScopedVariable variable("PAGEWERK_TEXT_ENCODING", std::move(value));
  return settingsFromEnvironment("/").textEncoding;
}

TEST(Settings, TextEncodingNames) {
  const struct {
    std::optional<std::string> value;
    TextEncoding encoding;
  } cases[] = {
      {std::nullopt, TextEncoding::bytes}, {"", TextEncoding::bytes},          {"utf-8", TextEncoding::utf8},
      {"UTF-8", TextEncoding::utf8},       {"cp437", TextEncoding::cp437},     {"CP437", TextEncoding::cp437},
      {"latin1", TextEncoding::latin1},    {"Latin1", TextEncoding::latin1},   {"cp1252", TextEncoding::cp1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    EXPECT_EQ(encodingFrom(c.value), c.encoding);
  }
}

TEST(Settings, AnUnknownTextEncodingIsRefusedWithOneLineNamingTheChoices) {
  for (const char* value : {"utf8", "latin-1", "ascii", "utf-8 ", "cp43", "utf-88", "bytes"}) {
    SCOPED_TRACE(value);
    try {
      encodingFrom(value);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      const std::string message = refusal.what();
      EXPECT_NE(message.find("PAGEWERK_TEXT_ENCODING"), std::string::npos) << message;
      EXPECT_NE(message.find("utf-8, cp437, latin1, cp1252"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

struct PdfCase {
  std::optional<std::string> value;
  std::optional<PdfHandling> handling;  // nothing: refused
};

TEST(Settings, PagewerkPdfChoosesTheHandlingOfPdfsAndRefusesAnythingElse) {
  const PdfCase cases[] = {
      {std::nullopt, PdfHandling::level2}, {"", PdfHandling::level2},      {"level2", PdfHandling::level2},
      {"Level2", PdfHandling::level2},     {"level1", PdfHandling::level1}, {"raw", PdfHandling::raw},
      {"RAW", PdfHandling::raw},           {"level3", std::nullopt},        {"raw ", std::nullopt},
      {"2", std::nullopt},                 {"level", std::nullopt},         {"pdf", std::nullopt},
  };
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedVariable pdf("PAGEWERK_PDF", c.value);
    if (c.handling) {
      EXPECT_EQ(settingsFromEnvironment("/").pdfHandling, *c.handling);
      continue;
    }
    try {
      settingsFromEnvironment("/");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      EXPECT_EQ(std::string(refusal.what()), "PAGEWERK_PDF must be level2 (the default), level1 or raw.");
    }
  }
}

}  // namespace
}  // namespace pagewerk
