/*
 * Fills a PrintStyle from the answers typed at the console. The menu is shown and a number read
 * until it lies between 1 and 7; then either a preset is copied whole or six prompts set the
 * fields one by one. The caller's style stays untouched until a valid number arrives.
 */
#include "pages/print_style_menu.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/answers/answers.hpp"
#include "console/screen/screen_output.hpp"

namespace pagewerk {

namespace {

// Every line is 52 characters, trailing blanks included: they are written too.
constexpr std::array<std::string_view, 7> menuLines = {
    "Type 1 for 12 point portrait ( 60 lines by  80 cols)",
    "Type 2 for 11 point portrait ( 70 lines by 120 cols)",
    "Type 3 for  7 point portrait (100 lines by 137 cols)",
    "Type 4 for 12 point landscape( 45 lines by 103 cols)",
    "Type 5 for  7 point landscape( 75 lines by 177 cols)",
    "Type 6 for  7 point landscape ( 2 columns of 80)    ",
    "Type 7 for custom selection                         ",
};
static_assert(std::all_of(menuLines.begin(), menuLines.end(),
                          [](std::string_view line) { return line.size() == 52; }));

// One past the last preset, so the choices below it map onto stylePresets.
constexpr int customChoice = 7;

void showMenu(Session& session) {
  endLine(session);
  putLine(session, " STYLE OF PRINTING ");
  endLine(session);
  for (std::string_view line : menuLines) putLine(session, line);
}

// Each answer goes into its field as soon as it is read; nothing is checked.
void askCustomStyle(Session& session, PrintStyle& style) {
  // An Xsize of zero or less is kept too, and columnWidth then leaves lines unwrapped.
  style.xSize = inputInteger(session, "Xsize in points: ", false);
  style.ySize = inputInteger(session, "Ysize in points: ", false);
  style.firstRowY = inputInteger(session, "Starting row Y co-ordinate: ", false);
  style.lastRowY = inputInteger(session, "Last row Y co-ordinate: ", false);
  style.columnCount = inputInteger(session, "Number of columns (1 or 2): ", false);
  style.orientation = inputInteger(session, "Portrait = 0, Landscape= 1 ; Your choice: ", false);
}

}  // namespace

void choosePrintStyle(Session& session, PrintStyle& style) {
  for (;;) {
    showMenu(session);
    const std::int16_t choice = inputInteger(session, " Select printing option :", false);
    if (choice >= 1 && choice < customChoice) {
      // Menu numbers start at 1, indexes at 0: choice 4 copies stylePresets[3], {12, 12, 560, 30,
      // 1, 1}.
      style = stylePresets[static_cast<std::size_t>(choice - 1)];
      return;
    }
    if (choice == customChoice) {
      askCustomStyle(session, style);
      return;
    }
    // Reached for numbers such as 0, 8 or -1; the loop then shows the whole menu again.
    putLine(session, " Please type a number between 1 and 7 and then ENTER");
  }
}

}  // namespace pagewerk
