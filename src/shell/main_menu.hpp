#pragma once
// The main menu: the program's one loop, from the first menu to choice 5.

namespace pagewerk {

class Session;

// Runs the menu until the user chooses 5; returns with the screen cleared and
// every channel closed.
void runMainMenu(Session& session);

}  // namespace pagewerk
