#include "printer/pdf/pdf_conversion.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/child_process.hpp"
#include "console/files/channel.hpp"
#include "console/files/channels.hpp"
#include "console/files/private_directory.hpp"
#include "console/session.hpp"
#include "console/terminal/keyboard.hpp"
#include "console/terminal/signal_watch.hpp"
#include "console/file_descriptor.hpp"
#include "printer/pdf/postscript_page_progress.hpp"
#include "printer/operation_reporter.hpp"
#include "printer/printer_job.hpp"

namespace pagewerk {

namespace {

constexpr std::string_view pdfSignature = "%PDF-";
// The program that makes the PostScript, its arguments before the two file
// names, and the package that has it.
struct Converter {
  std::string program;
  std::vector<std::string> options;
  std::string package;
  // Ghostscript names its output in an option and reads the PDF last.
  bool outputByOption = false;

  // The names are relative: the converter runs inside the private
  // directory, entered by its descriptor.
  std::vector<std::string> arguments(const std::string& pdf, const std::string& out) const {
    std::vector<std::string> all = options;
    if (outputByOption) {
      all.push_back("-sOutputFile=" + out);
      all.push_back(pdf);
    } else {
      all.push_back(pdf);
      all.push_back(out);
    }
    return all;
  }
};

// Both writers give plain 7-bit text (ASCII85 or hex for binary data): no
// byte that a serial printer would take as the end of the job or a status
// request.
Converter converterFor(PdfHandling handling) {
  switch (handling) {
    case PdfHandling::gsLevel2:
      // Its error lines go where pdftops's do, for the user to read.
      return {"gs",
              {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sstdout=%stderr", "-sDEVICE=ps2write", "-dLanguageLevel=2"},
              "ghostscript",
              true};
    case PdfHandling::level1:
      return {"pdftops", {"-level1"}, "poppler-utils"};
    default:
      return {"pdftops", {"-level2"}, "poppler-utils"};
  }
}

std::string levelName(PdfHandling handling) { return handling == PdfHandling::level1 ? "level 1" : "level 2"; }

// The break key is looked at this often while the converter runs, as the
// printer line looks at it while it waits.
constexpr Milliseconds conversionSlice{50};
constexpr int copyBlock = 64 * 1024;
constexpr std::size_t catchUpLimit = 1024 * 1024;



// The status line that says what is being converted and how far the
// converter has come, told to the reporter whenever it changes.
class ConversionStatus {
 public:
  ConversionStatus(OperationReporter& reporter, std::string subject)
      : reporter_(reporter), subject_(std::move(subject)) {}

  void show(const PostScriptPageProgress& progress) {
    std::string text = subject_;
    if (progress.pagesBegun() > 0) {
      text += ": page " + std::to_string(progress.pagesBegun());
      if (progress.pagesAnnounced()) text += " of " + std::to_string(*progress.pagesAnnounced());
    }
    if (text == shown_) return;
    reporter_.conversionStatus(text);
    shown_ = std::move(text);
  }

 private:
  OperationReporter& reporter_;
  std::string subject_;
  std::string shown_;
};

// Writes every byte or gives the host's error number.
int writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The converter reads the PDF as channel 1 gives it, copied whole into the
// private directory: the bytes already read first, then the rest.
int copyPdf(Session& session, std::string_view firstBytes, PrivateDirectory& directory, const std::string& copy) {
  // Closed also when reading channel 1 raises (the break key, a read error).
  FileDescriptor descriptor = directory.createFile(copy, O_WRONLY);
  if (descriptor.get() < 0) return errno;
  int error = writeAll(descriptor.get(), firstBytes);
  while (error == 0) {
    const std::string block = readBytes(session, copyBlock, jobInputChannel);
    if (block.empty()) break;
    error = writeAll(descriptor.get(), block);
  }
  if (descriptor.close() != 0 && error == 0) error = errno;
  return error;
}

// Follows the converter's output file as it grows, from the moment it is there.
class GrowingFile {
 public:
  GrowingFile(const PrivateDirectory& directory, std::string name) : directory_(directory), name_(std::move(name)) {}

  // At most catchUpLimit bytes a call, so that a reader that has fallen
  // behind a fast converter still looks at the break key between slices.
  void catchUp(PostScriptPageProgress& progress) {
    if (!opened()) return;
    char buffer[64 * 1024];
    std::size_t taken = 0;
    for (ssize_t got; taken < catchUpLimit && (got = ::read(descriptor_.get(), buffer, sizeof buffer)) > 0;) {
      progress.take(std::string_view(buffer, static_cast<std::size_t>(got)));
      taken += static_cast<std::size_t>(got);
    }
  }

  // The descriptor, back at the start of the file; -1 when there is no file.
  int release() {
    if (opened()) ::lseek(descriptor_.get(), 0, SEEK_SET);
    return descriptor_.release();
  }

 private:
  // The file may not be there yet; it is opened at the first look that finds it.
  bool opened() {
    if (descriptor_.get() < 0) descriptor_ = directory_.openFile(name_, O_RDONLY);
    return descriptor_.get() >= 0;
  }

  const PrivateDirectory& directory_;
  std::string name_;
  FileDescriptor descriptor_;
};

// The converter's own words for what went wrong: its first error line, or
// its first line of any kind when none says "Error".
std::string converterComplaint(const std::string& converter, const std::string& errorOutput,
                               const ChildEnding& ending) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < errorOutput.size()) {
    std::size_t end = errorOutput.find_first_of("\r\n", start);
    if (end == std::string::npos) end = errorOutput.size();
    if (end > start) lines.push_back(errorOutput.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    if (line.find("Error") != std::string::npos) return line;
  }
  if (!lines.empty()) return lines.front();
  if (ending.exited) return converter + " ended with exit status " + std::to_string(ending.code);
  if (ending.code == SIGXFSZ) return converter + " stopped at the host's file-size limit (ulimit -f)";
  return converter + " was ended by signal " + std::to_string(ending.code);
}

// Both converters end their PostScript with this comment: an output without
// it was not written whole (a full disk, a size limit), whatever the
// converter's exit status says.
constexpr std::string_view lastComment = "%%EOF";

bool endsWhole(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  char tail[64];
  const off_t from = status.st_size > static_cast<off_t>(sizeof tail) ? status.st_size - static_cast<off_t>(sizeof tail) : 0;
  const ssize_t got = ::pread(descriptor, tail, sizeof tail, from);
  if (got <= 0) return false;
  std::string_view end(tail, static_cast<std::size_t>(got));
  while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' ')) end.remove_suffix(1);
  return end.ends_with(lastComment);
}

// Why an output is cut short, as far as the host can say.
std::string cutShortReason(const std::string& converter, const PrivateDirectory& directory, int descriptor) {
  struct stat status {};
  ::fstat(descriptor, &status);
  rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(status.st_size) >= limit.rlim_cur) {
    return "the PostScript reached the host's file-size limit (ulimit -f) and was cut short";
  }
  struct statvfs room {};
  if (::fstatvfs(directory.descriptor(), &room) == 0 && room.f_bavail == 0) {
    return "the temporary directory " + directory.path().parent_path().string() +
           " is full: the PostScript was cut short";
  }
  return converter + "'s PostScript is cut short (it does not end with " + std::string(lastComment) + ")";
}

std::string hostError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

// PDF readers look for the header in the first 1024 bytes, after whatever
// some program put before it (a mail header, a print system's banner).
bool beginsAsPdf(std::string_view firstBytes) {
  return firstBytes.substr(0, pdfHeaderReach).find(pdfSignature) != std::string_view::npos;
}

ConvertedPdf::ConvertedPdf(std::unique_ptr<PrivateDirectory> directory, int descriptor)
    : directory_(std::move(directory)), descriptor_(descriptor) {}

ConvertedPdf::~ConvertedPdf() = default;

std::uint64_t ConvertedPdf::size() const {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) raiseFailure(failure::deviceIoError);
  return static_cast<std::uint64_t>(status.st_size);
}

std::string ConvertedPdf::read(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(descriptor_.get(), bytes.data() + filled, count - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) raiseFailure(failure::deviceIoError);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

std::unique_ptr<ConvertedPdf> convertPdf(Session& session, std::string_view firstBytes, OperationReporter& reporter) {
  const PdfHandling level = session.settings.pdfHandling;
  ConversionStatus status(reporter, "Converting " + openChannelEntry(session, jobInputChannel).fullPath() +
                                       " to PostScript " + levelName(level));
  PostScriptPageProgress progress;
  status.show(progress);

  PrivateDirectoryStart made = PrivateDirectory::create("pagewerk-pdf");
  if (!made.directory) {
    reporter.notConverted(made.reason);
    return nullptr;
  }
  // On the signal watch's record while it stands, so that a crash removes
  // it too: it holds a copy of the user's PDF.
  SignalWatch* const watch = session.terminal.signalWatch();
  if (watch) {
    watch->directoryMade(made.directory->parentDescriptor(), made.directory->descriptor(), made.directory->name());
    made.directory->beforeRemoval([watch] { watch->directoryGone(); });
  }
  const std::string pdf = "input.pdf";
  const std::string postScript = "output.ps";
  if (const int error = copyPdf(session, firstBytes, *made.directory, pdf)) {
    reporter.notConverted(hostError("it cannot be copied for the converter", error));
    return nullptr;
  }

  // Made here, so that the converter writes into a file of ours.
  if (made.directory->createFile(postScript, O_WRONLY).get() < 0) {
    reporter.notConverted(hostError("no room for the converter's output", errno));
    return nullptr;
  }
  GrowingFile output(*made.directory, postScript);
  const Converter converter = converterFor(level);
  // Declared after the directory, so that the converter is killed and reaped
  // (its destructor) before its files go, also when the break key leaves
  // from the middle of the wait.
  ChildStart started = ChildProcess::start(converter.program, converter.arguments(pdf, postScript),
                                           made.directory->descriptor(), watch);
  if (!started.child) {
    reporter.notConverted(started.error == ENOENT
                                  ? converter.program + " is missing: install " + converter.package
                                  : hostError(converter.program + " cannot be started", started.error));
    return nullptr;
  }
  std::optional<ChildEnding> ending;
  while (!ending) {
    session.keyboard.pollForBreak();
    ending = started.child->waitFor(conversionSlice);
    output.catchUp(progress);
    status.show(progress);
  }
  if (!ending->succeeded()) {
    reporter.notConverted(converterComplaint(converter.program, started.child->errorOutput(), *ending));
    return nullptr;
  }
  const int descriptor = output.release();
  if (descriptor < 0) {
    reporter.notConverted(converter.program + " wrote no PostScript");
    return nullptr;
  }
  if (!endsWhole(descriptor)) {
    FileDescriptor cut(descriptor);
    reporter.notConverted(cutShortReason(converter.program, *made.directory, descriptor));
    return nullptr;
  }
  return std::make_unique<ConvertedPdf>(std::move(made.directory), descriptor);
}

}  // namespace pagewerk
