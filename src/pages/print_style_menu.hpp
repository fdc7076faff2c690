#pragma once
// The style menu: six presets or a custom style of six integers, asked anew
// every time text is converted or printed.

#include "pages/print_style.hpp"

namespace pagewerk {

class Session;

// Shows the menu below whatever is on the screen and fills every field of
// style; there is no way out without a choice.
void choosePrintStyle(Session& session, PrintStyle& style);

}  // namespace pagewerk
