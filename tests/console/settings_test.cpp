/*
 * Puts values into environment variables, calls settingsFromEnvironment and checks either the
 * resulting fields or the std::invalid_argument thrown for a refused value. The variables are
 * state of the whole process, so a ScopedVariable must be in place before the call and outlive it;
 * an empty optional leaves the variable unset. The tests run over tables of values and expected
 * results. Upper and lower case are treated alike in the named choices, but surrounding spaces are
 * not trimmed. textEncodingForCodeset is also tested directly, without the environment.
 */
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
  // Pins the locale, because an unset or empty encoding falls back to it. Without this the
  // expected bytes would depend on the machine running the test.
  ScopedVariable locale("LC_ALL", "C");
  // Locals are destroyed after the return expression is evaluated, so both variables are still set
  // while the settings are read. A refusal passes through to the caller as an exception.
  return settingsFromEnvironment("/").textEncoding;
}

// Unset and empty mean the same here. Hyphens may be left out of some names: ISO-8859-1 and
// iso8859-1 both give latin1.
TEST(Settings, TextEncodingNames) {
  const struct {
    std::optional<std::string> value;
    TextEncoding encoding;
  } cases[] = {
      {std::nullopt, TextEncoding::bytes}, {"", TextEncoding::bytes},          {"utf-8", TextEncoding::utf8},
      {"UTF-8", TextEncoding::utf8},       {"cp437", TextEncoding::cp437},     {"CP437", TextEncoding::cp437},
      {"latin1", TextEncoding::latin1},    {"Latin1", TextEncoding::latin1},   {"cp1252", TextEncoding::cp1252},
      {"bytes", TextEncoding::bytes},      {"BYTES", TextEncoding::bytes},
      // The other common spellings.
      {"utf8", TextEncoding::utf8},        {"UTF8", TextEncoding::utf8},       {"latin-1", TextEncoding::latin1},
      {"ISO-8859-1", TextEncoding::latin1}, {"iso8859-1", TextEncoding::latin1}, {"Windows-1252", TextEncoding::cp1252},
      {"CP-437", TextEncoding::cp437},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    EXPECT_EQ(encodingFrom(c.value), c.encoding);
  }
}

TEST(Settings, AnUnknownTextEncodingIsRefusedWithOneLineNamingTheChoices) {
  // Near misses, each close to an accepted name or plausible in itself. Comparing only a prefix
  // would let utf-88 or iso-8859-15 through, and trimming would let "utf-8 " through.
  for (const char* value : {"latin_1", "ascii", "utf-8 ", "cp43", "utf-88", "byte", "locale", "iso-8859-15"}) {
    SCOPED_TRACE(value);
    try {
      encodingFrom(value);
      // Reached only if nothing was thrown. It records the failure and lets the loop go on to the
      // next value.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      const std::string message = refusal.what();
      EXPECT_NE(message.find("PAGEWERK_TEXT_ENCODING"), std::string::npos) << message;
      EXPECT_NE(message.find("bytes, utf-8, cp437, latin1, cp1252"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// The character sets as nl_langinfo(CODESET) spells them on the C libraries
// of the day, and the names users write in their locales.
TEST(Settings, TheLocalesCharacterSetGivesTheTextEncoding) {
  // These names come from the host and not from the user, so an unknown one gives bytes and is not
  // refused. ISO-8859-15 must not be taken for ISO-8859-1, although the name starts the same way.
  const struct {
    const char* codeset;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8", TextEncoding::utf8},           {"utf8", TextEncoding::utf8},
      {"ISO-8859-1", TextEncoding::latin1},    {"ISO8859-1", TextEncoding::latin1},
      {"iso_8859_1", TextEncoding::latin1},    {"CP1252", TextEncoding::cp1252},
      {"WINDOWS-1252", TextEncoding::cp1252},  {"ANSI_X3.4-1968", TextEncoding::bytes},
      {"US-ASCII", TextEncoding::bytes},       {"ISO-8859-15", TextEncoding::bytes},
      {"ISO-8859-2", TextEncoding::bytes},     {"KOI8-R", TextEncoding::bytes},
      {"", TextEncoding::bytes},               {"UTF-16", TextEncoding::bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(textEncodingForCodeset(c.codeset), c.encoding);
  }
}

// The environment's locale, by the usual order of its variables; a locale
// the host lacks leaves the bytes as they are. The setting wins over all.
TEST(Settings, UnsetTheEncodingFollowsTheLocaleOfTheEnvironment) {
  const struct {
    std::optional<std::string> all, ctype, lang, setting;
    TextEncoding encoding;
    // Tells which route chose the encoding, not whether the locale was usable: xx_NOWHERE.UTF-8
    // ends in bytes and still counts as coming from the locale. It is false only in the rows that
    // give a setting.
    bool fromLocale;
  } cases[] = {
      {"C.UTF-8", std::nullopt, std::nullopt, std::nullopt, TextEncoding::utf8, true},
      {std::nullopt, "C.UTF-8", std::nullopt, std::nullopt, TextEncoding::utf8, true},
      {std::nullopt, std::nullopt, "C.UTF-8", std::nullopt, TextEncoding::utf8, true},
      {"C", "C.UTF-8", "C.UTF-8", std::nullopt, TextEncoding::bytes, true},
      {std::nullopt, "C", "C.UTF-8", std::nullopt, TextEncoding::bytes, true},
      {"POSIX", std::nullopt, std::nullopt, std::nullopt, TextEncoding::bytes, true},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, TextEncoding::bytes, true},
      {"xx_NOWHERE.UTF-8", std::nullopt, std::nullopt, std::nullopt, TextEncoding::bytes, true},
      {"C.UTF-8", std::nullopt, std::nullopt, "bytes", TextEncoding::bytes, false},
      {"C", std::nullopt, std::nullopt, "cp437", TextEncoding::cp437, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.all.value_or("-") + " " + c.ctype.value_or("-") + " " + c.lang.value_or("-") + " " +
                 c.setting.value_or("-"));
    // All four variables are controlled in each turn, the unset ones too. A LANG or LC_ALL
    // inherited from the shell could otherwise decide a row that expects another variable to
    // count.
    ScopedVariable all("LC_ALL", c.all);
    ScopedVariable ctype("LC_CTYPE", c.ctype);
    ScopedVariable lang("LANG", c.lang);
    ScopedVariable setting("PAGEWERK_TEXT_ENCODING", c.setting);
    const Settings settings = settingsFromEnvironment("/");
    EXPECT_EQ(settings.textEncoding, c.encoding);
    EXPECT_EQ(settings.textEncodingFromLocale, c.fromLocale);
  }
}

// An empty value counts as unset and gives wrap, but "wrap " with its trailing space is refused.
TEST(Settings, PagewerkLongLinesWrapsOrRunsAndRefusesAnythingElse) {
  const struct {
    std::optional<std::string> value;
    std::optional<LongLines> longLines;  // nothing: refused
  } cases[] = {
      {std::nullopt, LongLines::wrap}, {"", LongLines::wrap},     {"wrap", LongLines::wrap},
      {"WRAP", LongLines::wrap},       {"run", LongLines::run},   {"Run", LongLines::run},
      {"cut", std::nullopt},           {"wrap ", std::nullopt},   {"1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedVariable longLines("PAGEWERK_LONG_LINES", c.value);
    if (c.longLines) {
      EXPECT_EQ(settingsFromEnvironment("/").longLines, *c.longLines);
      // An accepted value is finished here; the code below is for values that must throw.
      continue;
    }
    try {
      settingsFromEnvironment("/");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      // The whole message is compared, so a change of wording or of the default has to be made
      // here as well.
      EXPECT_EQ(std::string(refusal.what()), "PAGEWERK_LONG_LINES must be wrap (the default) or run.");
    }
  }
}

// Pairs one value of PAGEWERK_PDF with its outcome. Unset and empty both have to lead to level2.
struct PdfCase {
  std::optional<std::string> value;
  std::optional<PdfHandling> handling;  // nothing: refused
};

TEST(Settings, PagewerkPdfChoosesTheHandlingOfPdfsAndRefusesAnythingElse) {
  // A name has to match as a whole: level and gs are beginnings of accepted names and are refused,
  // and so are level3 and gs-level3, which differ in the digit alone.
  const PdfCase cases[] = {
      {std::nullopt, PdfHandling::level2}, {"", PdfHandling::level2},      {"level2", PdfHandling::level2},
      {"Level2", PdfHandling::level2},     {"level1", PdfHandling::level1}, {"raw", PdfHandling::raw},
      {"RAW", PdfHandling::raw},           {"level3", std::nullopt},        {"raw ", std::nullopt},
      {"2", std::nullopt},                 {"level", std::nullopt},         {"pdf", std::nullopt},
      {"gs-level2", PdfHandling::gsLevel2}, {"GS-Level2", PdfHandling::gsLevel2}, {"gs", std::nullopt},
      {"gs-level3", std::nullopt},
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
      EXPECT_EQ(std::string(refusal.what()), "PAGEWERK_PDF must be level2 (the default), level1, gs-level2 or raw.");
    }
  }
}

// The accepted word is auto. The longer automatic, though it is the name of the enumerator, is
// refused.
TEST(Settings, LineCompressionNamesAndRefusals) {
  const struct {
    std::optional<std::string> value;
    std::optional<LineCompression> compression;  // nothing: unset (each job's default)
    // A flag of its own is needed because an empty compression is already a valid result here.
    // Rows that leave it out get false.
    bool refused = false;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"off", LineCompression::off},
      {"OFF", LineCompression::off},
      {"auto", LineCompression::automatic},
      {"Auto", LineCompression::automatic},
      {"lzw", LineCompression::lzw},
      {"LZW", LineCompression::lzw},
      {"flate", LineCompression::flate},
      {"Flate", LineCompression::flate},
      {"on", std::nullopt, true},
      {"zlib", std::nullopt, true},
      {"lzw ", std::nullopt, true},
      {"automatic", std::nullopt, true},
      {"deflate", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedVariable compression("PAGEWERK_LINE_COMPRESSION", c.value);
    if (!c.refused) {
      // The setting is itself an optional, so one comparison covers both a chosen method and no
      // choice at all.
      EXPECT_EQ(settingsFromEnvironment("/").lineCompression, c.compression);
      continue;
    }
    try {
      settingsFromEnvironment("/");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refusal) {
      const std::string message = refusal.what();
      EXPECT_NE(message.find("PAGEWERK_LINE_COMPRESSION must be off, auto, lzw or flate"), std::string::npos)
          << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// Only 1 to 9 decimal digits are a password; set but empty is refused like
// any other value, not taken as the default 0.
TEST(Settings, ThePasswordIsOneToNineDigits) {
  const struct {
    std::optional<std::string> value;
    std::optional<std::string> password;  // nothing: refused
  } cases[] = {
      {std::nullopt, "0"}, {"7", "7"},   {"123456789", "123456789"}, {"", std::nullopt},
      {"1234567890", std::nullopt}, {" 1", std::nullopt}, {"1x", std::nullopt}, {"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes make an empty value or a leading space visible in the failure output.
    SCOPED_TRACE(c.value ? "\"" + *c.value + "\"" : "(unset)");
    ScopedVariable variable("PAGEWERK_PASSWORD", c.value);
    try {
      const Settings settings = settingsFromEnvironment("/");
      // Wrapping the password in an optional also catches a value accepted by mistake: the row
      // then expects nothing, and no string equals that. No separate failure call is needed after
      // the read.
      EXPECT_EQ(std::optional<std::string>(settings.exitServerPassword), c.password);
    } catch (const std::invalid_argument& refusal) {
      // A refusal is right only in a row without a password, so a good value that throws is
      // reported here.
      EXPECT_FALSE(c.password.has_value()) << refusal.what();
      EXPECT_NE(std::string(refusal.what()).find("1 to 9 decimal digits"), std::string::npos) << refusal.what();
    }
  }
}

// Host names are read in UTF-8 where the locale's character set is UTF-8,
// whatever the text encoding is set to.
TEST(Settings, HostNamesAreUtf8InAUtf8Locale) {
  const struct {
    const char* locale;
    std::optional<std::string> encoding;
    bool utf8;
  } cases[] = {{"C.UTF-8", std::nullopt, true}, {"C.UTF-8", "bytes", true}, {"C", std::nullopt, false},
               {"C", "utf-8", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.encoding.value_or("(unset)"));
    ScopedVariable locale("LC_ALL", c.locale);
    ScopedVariable encoding("PAGEWERK_TEXT_ENCODING", c.encoding);
    // The second and fourth rows set locale and encoding against each other. If this flag were
    // derived from the text encoding, both would fail.
    EXPECT_EQ(settingsFromEnvironment("/").utf8HostNames, c.utf8);
  }
}

}  // namespace
}  // namespace pagewerk
