/*
 * Holds a compile-time check that exactly six presets exist; nothing runs.
 */
#include "pages/print_style.hpp"

namespace pagewerk {

static_assert(stylePresets.size() == 6);

}  // namespace pagewerk
