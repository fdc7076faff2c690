// pagewerk print and pagewerk send: one printer job per file, each the very
// job of its menu choice (the same bytes, the same pauses), the printer's
// messages on standard error as they come.

#include <variant>

#include "console/failure.hpp"
#include "console/session.hpp"
#include "printer/print_text_file.hpp"
#include "printer/send_postscript_file.hpp"
#include "shell/commands/command_reporter.hpp"
#include "shell/commands/command_session.hpp"
#include "shell/commands/commands.hpp"
#include "shell/commands/host_files.hpp"
#include "shell/commands/stream_size.hpp"

namespace pagewerk {

int runPrinterJobs(CommandSession& command, const CommandRequest& request, FailureContext& context) {
  Session& session = command.session;
  const bool text = request.kind == CommandKind::print;
  const std::vector<std::string> names = request.files.empty() ? std::vector<std::string>{"-"} : request.files;
  auto opened = openCommandInputs(names);
  if (const auto* refused = std::get_if<std::string>(&opened)) {
    command.errors.line(*refused);
    return exitFailed;
  }
  CommandReporter reporter(session, command.errors, request.style, request.waitSeconds, AnswersTo::standardError);
  int status = exitDone;
  for (CommandInput& input : std::get<std::vector<CommandInput>>(opened)) {
    context.subject = input.name;
    const std::optional<std::uint64_t> size =
        text ? printedStreamSize(session, input, request.style) : input.size;
    reporter.beginJob(input.name, size);
    installInput(session, input, text ? ChannelMode::input : ChannelMode::binary, command.streamWait);
    bool sent = true;
    if (text) {
      printTextJob(session, reporter);
    } else {
      sent = sendPostScriptJob(session, reporter);
    }
    if (reporter.gaveUpConnecting()) return exitFailed;
    if (!sent) status = exitFailed;
  }
  if (status == exitDone && reporter.printerReportedError()) return exitPrinterError;
  return status;
}

}  // namespace pagewerk
