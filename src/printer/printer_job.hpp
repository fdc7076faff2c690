#pragma once
// What printing a text file and sending a PostScript file share around the
// job itself: the sending screen with the status request that opens it, and
// the commands that end the job and close the line.

#include <string>

#include "console/files/channel.hpp"

namespace pagewerk {

class Session;

// The text file or PostScript file being sent.
inline constexpr int jobInputChannel = 1;

// The command that starts a job: it sets the batch parameters of the
// printer's serial channel with the option value 7.
std::string jobStartCommand(Session& session);

// Opens the input file on channel 1 in the given mode and connects to the
// printer. False when the user gave up connecting: the file is closed again
// and nothing has been sent.
bool openJob(Session& session, const std::string& inputName, ChannelMode mode);

// The second half of openJob, for a job that looks at its input before the
// printer line opens.
bool connectJob(Session& session);

// Draws the sending screen, gives the printer three seconds, then asks it
// for its status; the answer shows with the first look at its messages.
void startSending(Session& session);

// Sets the printer's serial channel back (option value 3), ends the job, and
// closes the printer line (which first sends what is still queued) and then
// the input file on channel 1.
void finishJob(Session& session);

}  // namespace pagewerk
