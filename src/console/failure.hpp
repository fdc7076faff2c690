#pragma once
// The one exception type of the program. A console or channel operation that
// fails throws a Failure carrying its failure number; the error trap catches it
// around a step while it is armed, and the top of the program otherwise.
// The break key, the end of scripted input and a terminating signal travel the
// same way, as kinds that the trap never takes.

#include <cstdint>
#include <exception>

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
    signal,      // SIGINT, SIGTERM or SIGHUP arrived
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

// Failure numbers used across the program.
namespace failure {
inline constexpr std::int16_t illegalFunctionCall = 5;
inline constexpr std::int16_t overflow = 6;
inline constexpr std::int16_t outOfMemory = 7;
inline constexpr std::int16_t typeMismatch = 13;
inline constexpr std::int16_t deviceTimeout = 24;
inline constexpr std::int16_t deviceFault = 25;
inline constexpr std::int16_t outOfPaper = 27;
inline constexpr std::int16_t badFileNameOrNumber = 52;
inline constexpr std::int16_t fileNotFound = 53;
inline constexpr std::int16_t badFileMode = 54;
inline constexpr std::int16_t fileAlreadyOpen = 55;
inline constexpr std::int16_t deviceIoError = 57;
inline constexpr std::int16_t diskFull = 61;
inline constexpr std::int16_t inputPastEnd = 62;
inline constexpr std::int16_t badFileName = 64;
inline constexpr std::int16_t tooManyFiles = 67;
inline constexpr std::int16_t deviceUnavailable = 68;
inline constexpr std::int16_t bufferOverflow = 69;
inline constexpr std::int16_t permissionDenied = 70;
inline constexpr std::int16_t diskNotReady = 71;
inline constexpr std::int16_t diskMediaError = 72;
inline constexpr std::int16_t pathFileAccessError = 75;
inline constexpr std::int16_t pathNotFound = 76;
}  // namespace failure

}  // namespace pagewerk
