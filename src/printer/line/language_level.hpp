#pragma once
// Asking the printer which PostScript language level it speaks. The query
// is a job of its own whose answer comes back in the form of the printer's
// own messages, "%%[ languagelevel: 3 ]%%", so the message monitor cuts it
// like any other; a level 1 printer, which has no `languagelevel`, says 1.

#include <optional>
#include <string>
#include <string_view>

#include "console/clock.hpp"

namespace pagewerk {

class Session;

// How long the answer may take, from the query's sending on.
inline constexpr Milliseconds languageLevelPatience{2000};

// The query's PostScript, one line ended by the byte 13; the job's end
// (byte 4) is the caller's.
std::string languageLevelQuery();

// The level a message gives, if it is the answer to the query.
std::optional<int> languageLevelIn(std::string_view message);

// The answer is kept while pagewerk runs, for the line it came through (the
// same PAGEWERK_COM1), so that each job does not ask again. It is forgotten
// when the line may have another printer or a changed one behind it: a
// reset, a line that fails to open, a job broken off on the way (a line
// that fails or times out, the break key).
std::optional<int> knownLanguageLevel(const Session& session);
void keepLanguageLevel(Session& session, int level);
void forgetPrinter(Session& session);

}  // namespace pagewerk
