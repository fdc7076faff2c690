#include "console/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace pagewerk {
namespace {

// One variable set (or unset) for the length of a test, then put back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

}  // namespace
}  // namespace pagewerk
