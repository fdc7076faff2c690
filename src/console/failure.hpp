#pragma once
// The one exception type of the program. A console or channel operation that
// fails throws a Failure carrying its failure number; the error trap catches it
// around a step while it is armed, and the top of the program otherwise.
// The break key, the end of scripted input and a terminating signal travel the
// same way, as kinds that the trap never takes.

#include <cstdint>
#include <exception>
#include <string_view>

namespace pagewerk {

// Where a failure was raised. std::source_location would do, but clang 14
// with this libstdc++ cannot build it, and the fuzz targets need clang; the
// builtins below work in both compilers.
struct RaisedAt {
  const char* fileName = "";
  unsigned lineNumber = 0;

  static constexpr RaisedAt current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
  constexpr const char* file_name() const { return fileName; }
  constexpr unsigned line() const { return lineNumber; }
};

class Failure : public std::exception {
 public:
  enum class Kind {
    failure,     // a numbered failure of a console or channel operation
    breakKey,    // Ctrl-C while an answer was read, or during a long wait
    endOfInput,  // scripted standard input ran out
    signal,      // a terminating signal arrived (SIGINT, SIGTERM, SIGHUP and every
                 // other that ends a process without a core: signal_watch.hpp)
  };

  Failure(Kind kind, std::int16_t number, RaisedAt where)
      : kind_(kind), number_(number), where_(where) {}

  Kind kind() const { return kind_; }
  std::int16_t number() const { return number_; }
  const RaisedAt& where() const { return where_; }
  const char* what() const noexcept override { return "pagewerk failure"; }

 private:
  Kind kind_;
  std::int16_t number_;
  RaisedAt where_;
};

// Throws the numbered failure, recording where it was raised.
[[noreturn]] inline void raiseFailure(std::int16_t number,
                                      RaisedAt where = RaisedAt::current()) {
  throw Failure(Failure::Kind::failure, number, where);
}

[[noreturn]] inline void raiseEnding(Failure::Kind kind,
                                     RaisedAt where = RaisedAt::current()) {
  throw Failure(kind, 0, where);
}

// Every failure number of the program, once: its name in the code, the text of
// the fatal report, and the armed trap's message where it has one of its own
// (the others print "Error number N reported"). A number that is not here, or
// has no fatal text, is an "Unprintable error" in the fatal report.
struct FailureRow {
  std::int16_t number;
  std::string_view name;
  std::string_view fatalText;
  std::string_view trapText;
};

inline constexpr FailureRow failureTable[] = {
    // number, name, fatal report, trap message
    {5, "illegalFunctionCall", "Illegal function call", ""},
    {6, "overflow", "Overflow", ""},
    {7, "outOfMemory", "Out of memory", ""},
    // An answer of the wrong type is refused and asked again; it never ends
    // the program, so the fatal report has no text for it.
    {13, "typeMismatch", "", ""},
    {14, "outOfStringSpace", "Out of string space", ""},
    {24, "deviceTimeout", "Device timeout", "Device Timeout"},
    {25, "deviceFault", "Device fault", ""},
    {27, "outOfPaper", "Out of paper", ""},
    {52, "badFileNameOrNumber", "Bad file name or number", "Bad file name"},
    {53, "fileNotFound", "File not found", "File not found"},
    {54, "badFileMode", "Bad file mode", ""},
    {55, "fileAlreadyOpen", "File already open", ""},
    {57, "deviceIoError", "Device I/O error", ""},
    {61, "diskFull", "Disk full", ""},
    {62, "inputPastEnd", "Input past end of file", ""},
    {64, "badFileName", "Bad file name", "Bad file name"},
    {67, "tooManyFiles", "Too many files", ""},
    {68, "deviceUnavailable", "Device unavailable", ""},
    {69, "bufferOverflow", "Communication-buffer overflow", ""},
    {70, "permissionDenied", "Permission denied", ""},
    {71, "diskNotReady", "Disk not ready", "Drive not ready"},
    {72, "diskMediaError", "Disk-media error", ""},
    {75, "pathFileAccessError", "Path/File access error", ""},
    {76, "pathNotFound", "Path not found", "File not found"},
};

constexpr bool eachNumberAndNameOnce() {
  for (const FailureRow& a : failureTable) {
    for (const FailureRow& b : failureTable) {
      if (&a != &b && (a.number == b.number || a.name == b.name)) return false;
    }
  }
  return true;
}
static_assert(eachNumberAndNameOnce(), "a failure number or name is in the table twice");

// The row of a number; nullptr for a number the table does not hold.
constexpr const FailureRow* failureRow(std::int16_t number) {
  for (const FailureRow& row : failureTable) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

// The number of a name in the table. It is only used for the constants below,
// where a name the table does not hold stops the build.
constexpr std::int16_t failureNumber(std::string_view name) {
  for (const FailureRow& row : failureTable) {
    if (row.name == name) return row.number;
  }
  throw "no failure of this name";
}

namespace failure {
inline constexpr std::int16_t illegalFunctionCall = failureNumber("illegalFunctionCall");
inline constexpr std::int16_t overflow = failureNumber("overflow");
inline constexpr std::int16_t outOfMemory = failureNumber("outOfMemory");
inline constexpr std::int16_t typeMismatch = failureNumber("typeMismatch");
inline constexpr std::int16_t outOfStringSpace = failureNumber("outOfStringSpace");
inline constexpr std::int16_t deviceTimeout = failureNumber("deviceTimeout");
inline constexpr std::int16_t deviceFault = failureNumber("deviceFault");
inline constexpr std::int16_t outOfPaper = failureNumber("outOfPaper");
inline constexpr std::int16_t badFileNameOrNumber = failureNumber("badFileNameOrNumber");
inline constexpr std::int16_t fileNotFound = failureNumber("fileNotFound");
inline constexpr std::int16_t badFileMode = failureNumber("badFileMode");
inline constexpr std::int16_t fileAlreadyOpen = failureNumber("fileAlreadyOpen");
inline constexpr std::int16_t deviceIoError = failureNumber("deviceIoError");
inline constexpr std::int16_t diskFull = failureNumber("diskFull");
inline constexpr std::int16_t inputPastEnd = failureNumber("inputPastEnd");
inline constexpr std::int16_t badFileName = failureNumber("badFileName");
inline constexpr std::int16_t tooManyFiles = failureNumber("tooManyFiles");
inline constexpr std::int16_t deviceUnavailable = failureNumber("deviceUnavailable");
inline constexpr std::int16_t bufferOverflow = failureNumber("bufferOverflow");
inline constexpr std::int16_t permissionDenied = failureNumber("permissionDenied");
inline constexpr std::int16_t diskNotReady = failureNumber("diskNotReady");
inline constexpr std::int16_t diskMediaError = failureNumber("diskMediaError");
inline constexpr std::int16_t pathFileAccessError = failureNumber("pathFileAccessError");
inline constexpr std::int16_t pathNotFound = failureNumber("pathNotFound");
}  // namespace failure

}  // namespace pagewerk
