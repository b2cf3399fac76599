#pragma once
#include <string>

// What the installed wine would refuse, found before a Windows program is started through it:
// wine says it only on a terminal, and the started program's output goes nowhere. Each gives one
// sentence naming the program (`name`) and what is missing, or the empty text.

// The program's width is one that `wine` (as found on PATH) carries no Windows libraries for.
// Empty when it has them, and when neither width's libraries are found below wine's
// installation, as with a layout we do not know: then we cannot tell. On a PC, also a program
// for another processor.
std::string missingWineSide(const std::string& wine, const std::string& program, const std::string& name);

// The prefix wine would use (WINEPREFIX, else ~/.wine) is not an absolute path, or exists and is
// not a folder, or belongs to another user. A prefix that does not exist yet wine makes itself.
std::string refusedWinePrefix(const std::string& name);
