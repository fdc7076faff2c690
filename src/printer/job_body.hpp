#pragma once
// The body of a job (the page stream, or the PostScript file's bytes) on
// its way to the printer line: as it is, or compressed for a printer that
// decodes it as it arrives. Whether it is compressed is settled before the
// body starts: by the setting, else by the job's own default; with `auto`,
// by the printer's answer to the language level query.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/clock.hpp"
#include "console/settings.hpp"
#include "printer/compression/byte_compressor.hpp"

namespace pagewerk {

class Session;
class OperationReporter;
class CompressedJob;

class CompressionChoice {
 public:
  // With `auto` (the setting, or else jobDefault) the query goes now, as a
  // job of its own, so that its answer comes during the job's pauses;
  // unless the printer on this line has answered it already.
  CompressionChoice(Session& session, OperationReporter& reporter, LineCompression jobDefault);

  // After the pauses: with `auto`, waits for the answer until the query has
  // waited languageLevelPatience, handing every message on to the reporter
  // meanwhile; Flate at level 3 and later, LZW at level 2, else none.
  std::optional<Compression> settle(Session& session, OperationReporter& reporter);

 private:
  LineCompression chosen_;
  std::optional<int> known_;  // the level answered before, for `auto`
  TimePoint asked_{};
};

class JobBody {
 public:
  JobBody(Session& session, OperationReporter& reporter, std::optional<Compression> compression);
  ~JobBody();
  JobBody(const JobBody&) = delete;
  JobBody& operator=(const JobBody&) = delete;

  bool compressed() const { return job_ != nullptr; }
  // The body's next bytes, to the printer line (channel 2).
  void write(std::string_view bytes);
  // Everything written is on the line: the open block ends.
  void finish();

 private:
  void report();

  Session& session_;
  OperationReporter& reporter_;
  std::unique_ptr<CompressedJob> job_;
  int shownPercent_ = -1;
};

}  // namespace pagewerk
