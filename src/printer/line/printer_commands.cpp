/*
 * Builds the PostScript line that leaves the server loop through exitserver first, so that the
 * setsccbatch after it outlasts the job.
 */
#include "printer/line/printer_commands.hpp"

namespace pagewerk {

std::string channelCommand(std::string_view exitServerPassword, int option) {
  std::string command = "serverdict begin ";
  command += exitServerPassword;
  command += " exitserver statusdict begin 25 9600 ";
  command += std::to_string(option);
  command += " setsccbatch end";
  return command;
}

}  // namespace pagewerk
