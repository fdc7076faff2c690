// The text encoding the real binary takes from its environment: the locale
// (LC_ALL, else LC_CTYPE, else LANG) when PAGEWERK_TEXT_ENCODING is unset,
// the setting when it is set; the conversion's output and --help show which.
// A file of plain ASCII converts to the same bytes whatever they say.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.hpp"
#include "support/pdf_reading.hpp"
#include "support/test_session.hpp"
#include "support/tmux_screen.hpp"

namespace pagewerk::testing {
namespace {

// Locales the host may lack, made for the tests with localedef from the
// system's sources, in a directory of their own that LOCPATH names.
class TestLocales {
 public:
  TestLocales() {
    for (const char* charmap : {"ISO-8859-1", "CP1252"}) {
      const std::string command = "localedef -i en_US -f " + std::string(charmap) + " " +
                                  shellQuoted((dir_.path() / ("en_US." + std::string(charmap))).string()) +
                                  " > /dev/null 2>&1";
      // localedef warns (status 1) about characters a charmap lacks; the
      // locale is made all the same.
      const int raw = std::system(command.c_str());
      ready_ = ready_ && WIFEXITED(raw) && WEXITSTATUS(raw) <= 1 &&
               std::filesystem::exists(dir_.path() / ("en_US." + std::string(charmap)));
    }
    dir_.write("leaks.supp", "leak:__argz_add_sep\n");
  }
  bool ready() const { return ready_; }
  std::string path() const { return dir_.path().string(); }
  // glibc keeps the list that newlocale makes of LOCPATH's directories for
  // good; a sanitized build would take it for the program's own leak.
  std::string leakSuppressions() const { return (dir_.path() / "leaks.supp").string(); }

 private:
  TempDir dir_;
  bool ready_ = true;
};

// The environment of a run: no locale or setting but those given.
std::string environment(const TestLocales& locales, const std::string& assignments) {
  return "env -u LC_ALL -u LC_CTYPE -u LANG -u PAGEWERK_TEXT_ENCODING -u PAGEWERK_LONG_LINES LOCPATH=" +
         shellQuoted(locales.path()) + " LSAN_OPTIONS=suppressions=" + shellQuoted(locales.leakSuppressions()) + " " +
         assignments + " ";
}

// Choice 1 of input with a preset into OUT.PS; its bytes.
std::string converted(const TempDir& dir, const std::string& env, const std::string& input, int preset) {
  dir.write("keys", "1\r" + input + "\rOUT.PS\r" + std::to_string(preset) + "\r5\r");
  std::filesystem::remove(dir.path() / "OUT.PS");
  const std::string command = "cd " + shellQuoted(dir.path().string()) + " && " + env + "PAGEWERK_COM1=" +
                              shellQuoted((dir.path() / "no-printer").string()) + " timeout 20 " +
                              shellQuoted(PAGEWERK_BINARY) + " < keys > transcript 2> errors";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << dir.read("errors");
  return dir.read("OUT.PS");
}

std::string help(const TempDir& dir, const std::string& env) {
  std::string output;
  EXPECT_TRUE(commandOutput("cd " + shellQuoted(dir.path().string()) + " && " + env + shellQuoted(PAGEWERK_BINARY) +
                                " --help",
                            output));
  return output;
}

enum class Shown { bytes, utf8, latin1, cp1252 };

// "café €" in UTF-8, then the byte 128: what each encoding makes of them.
const std::string accented = "caf\xC3\xA9 \x80\r\n";
std::string textLineOf(Shown shown) {
  switch (shown) {
    case Shown::bytes: return "(caf\xC3\xA9 \x80) showline \r\n";
    case Shown::utf8: return "(caf\xE9 ?) showline \r\n";       // 128 starts no sequence
    case Shown::latin1: return "(caf\xC3\xA9 ?) showline \r\n";  // 128 is a control there
    case Shown::cp1252: return "(caf\xC3\xA9 \x80) showline \r\n";
  }
  return {};
}

TEST(LocaleEncoding, TheLocaleOrTheSettingDecidesHowTextIsRead) {
  const TestLocales locales;
  if (!locales.ready()) GTEST_SKIP() << "localedef could not make the test's locales (Debian package locales)";
  const struct {
    std::string env;
    Shown shown;
    std::string helpNames;  // the encoding --help names, empty when set
  } cases[] = {
      {"LC_ALL=C.UTF-8", Shown::utf8, "utf-8"},
      {"LC_CTYPE=C.UTF-8", Shown::utf8, "utf-8"},
      {"LANG=C.UTF-8", Shown::utf8, "utf-8"},
      {"LC_ALL=en_US.ISO-8859-1", Shown::latin1, "latin1"},
      {"LANG=en_US.CP1252", Shown::cp1252, "cp1252"},
      {"LC_CTYPE=en_US.CP1252 LANG=C.UTF-8", Shown::cp1252, "cp1252"},
      {"LC_ALL=C LANG=C.UTF-8", Shown::bytes, "bytes"},
      {"LC_ALL=POSIX", Shown::bytes, "bytes"},
      {"", Shown::bytes, "bytes"},
      {"LC_ALL=xx_NOWHERE.UTF-8", Shown::bytes, "bytes"},
      {"LC_ALL=C.UTF-8 PAGEWERK_TEXT_ENCODING=bytes", Shown::bytes, ""},
      {"LC_ALL=C PAGEWERK_TEXT_ENCODING=utf-8", Shown::utf8, ""},
      {"LC_ALL=C.UTF-8 PAGEWERK_TEXT_ENCODING=latin1", Shown::latin1, ""},
      {"LC_ALL=en_US.ISO-8859-1 PAGEWERK_TEXT_ENCODING=cp1252", Shown::cp1252, ""},
  };
  TempDir dir;
  dir.write("accents.txt", accented);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string env = environment(locales, c.env);
    const std::string out = converted(dir, env, "ACCENTS.TXT", 1);
    EXPECT_NE(out.find(textLineOf(c.shown)), std::string::npos) << out.substr(out.size() > 200 ? out.size() - 200 : 0);
    EXPECT_EQ(out.find("/Courier-Latin findfont [ 12 0 0 12 0 0] makefont setfont") != std::string::npos,
              c.shown != Shown::bytes);
    const std::string text = help(dir, env);
    const std::string named = "(default: the locale's, here " + c.helpNames + ")";
    if (c.helpNames.empty()) {
      EXPECT_NE(text.find("(default: the locale's)"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(named), std::string::npos) << text;
    }
  }
}

// Plain ASCII, with every control byte but the line ends, 0 and 26, and
// lines up to each preset's width: the same bytes as with every byte as it
// is and long lines run, in every locale and with every setting.
TEST(LocaleEncoding, AnAsciiFileWithLinesThatFitConvertsAsItAlwaysDid) {
  const TestLocales locales;
  if (!locales.ready()) GTEST_SKIP() << "localedef could not make the test's locales (Debian package locales)";
  TempDir dir;
  std::string controls;
  for (char c = 1; c < 32; ++c) {
    if (c != '\r' && c != '\n' && c != 26) controls += c;
  }
  const std::vector<std::string> settings = {
      "LC_ALL=C.UTF-8", "LANG=C.UTF-8", "LC_ALL=en_US.ISO-8859-1", "LC_ALL=en_US.CP1252", "LC_ALL=C", "",
      "LC_ALL=C.UTF-8 PAGEWERK_TEXT_ENCODING=cp437", "LC_ALL=C PAGEWERK_TEXT_ENCODING=utf-8",
      "LC_ALL=C.UTF-8 PAGEWERK_LONG_LINES=wrap"};
  const int widths[] = {80, 120, 137, 103, 177, 80};
  for (int preset = 1; preset <= 6; ++preset) {
    SCOPED_TRACE("preset " + std::to_string(preset));
    const auto width = static_cast<std::size_t>(widths[preset - 1]);
    std::string file;
    for (int i = 0; i < 200; ++i) {
      file += "line " + std::to_string(i) + " (with \\ escapes)\t" + controls + "\x7F" + "\r\n";
      file += std::string(width, static_cast<char>('!' + i % 90)) + "\r\n";
      file += std::string(width / 2, '(') + "\f" + std::string(width - 8, 'x') + "\t\n";
    }
    dir.write("plain.txt", file + "\x1A" "\xC3\xA9 after the end");
    const std::string asItWas =
        converted(dir, environment(locales, "LC_ALL=C.UTF-8 PAGEWERK_TEXT_ENCODING=bytes PAGEWERK_LONG_LINES=run"),
                  "PLAIN.TXT", preset);
    ASSERT_NE(asItWas.find("/Courier findfont"), std::string::npos);
    for (const std::string& setting : settings) {
      SCOPED_TRACE(setting);
      EXPECT_TRUE(converted(dir, environment(locales, setting), "PLAIN.TXT", preset) == asItWas);
    }
  }
}

}  // namespace
}  // namespace pagewerk::testing
