/*
 * Checks one rule of the screen model: a full row of 80 characters followed by endLine moves the
 * cursor down one row, not two, because the wrap is still pending when endLine comes.
 */
#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include "console/failure.hpp"

namespace pagewerk {
namespace {

std::string trimmedRow(const ScreenModel& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenModel, EightyCharactersThenEndLineMovesOneRow) {
  ScreenModel screen;
  screen.putText(std::string(80, 'x'));
  EXPECT_TRUE(screen.lineFull());
  EXPECT_EQ(screen.cursorColumn(), 80);
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(trimmedRow(screen, 1), std::string(80, 'x'));
}

}  // namespace
}  // namespace pagewerk
