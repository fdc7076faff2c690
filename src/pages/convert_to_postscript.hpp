#pragma once
// Menu choice 1: a text file written out as a PostScript program in the
// style the user chooses.

#include <string>

namespace pagewerk {

class Session;

// inputName names an existing text file. An empty output name cancels before
// any file is made; an existing output file is replaced without a question.
void convertToPostScript(Session& session, const std::string& inputName);

}  // namespace pagewerk
