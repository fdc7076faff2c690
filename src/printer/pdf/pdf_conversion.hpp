#pragma once
// A PDF on its way to a PostScript printer. Sent as it is, a PDF is a
// PostScript job that fails at its first line; poppler's pdftops makes
// PostScript of it that uses the printer's own fonts where the PDF does and
// stays small, which on a 9600-bit/s line is time. The conversion runs in a
// private temporary directory that goes with the converted file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/file_descriptor.hpp"

namespace pagewerk {

class Session;
class PrivateDirectory;
class OperationReporter;

// How far into a file its "%PDF-" header may stand: up to 1024 bytes of
// other data may come first.
inline constexpr std::size_t pdfHeaderReach = 1024 + 5;

// True when a file's first bytes (pdfHeaderReach of them, or the whole of a
// shorter file) say that it is a PDF.
bool beginsAsPdf(std::string_view firstBytes);

// The PostScript made of a PDF, read from its start in pieces.
class ConvertedPdf {
 public:
  ConvertedPdf(std::unique_ptr<PrivateDirectory> directory, int descriptor);
  ~ConvertedPdf();
  ConvertedPdf(const ConvertedPdf&) = delete;
  ConvertedPdf& operator=(const ConvertedPdf&) = delete;

  // The next count bytes, fewer at the end, empty after it.
  std::string read(std::size_t count);
  // The whole PostScript's size in bytes.
  std::uint64_t size() const;

 private:
  // Declared after the directory: the file is closed before it goes.
  std::unique_ptr<PrivateDirectory> directory_;
  FileDescriptor descriptor_;
};

// Converts the PDF open on the job's input channel, whose first bytes have
// been read from it already, at the PostScript level the settings ask for.
// The reporter is told meanwhile what is converted and which page the
// converter has reached. The break key and a terminating signal end it at
// once (the converter killed, its files gone). Nothing when the PDF could not
// be converted: the reporter has been told why.
std::unique_ptr<ConvertedPdf> convertPdf(Session& session, std::string_view firstBytes, OperationReporter& reporter);

}  // namespace pagewerk
