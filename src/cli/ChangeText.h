// English text of the game-folder write lock, the journal and the entry commands' failures.
#pragma once

#include "game/EntryChanges.h"
#include "game/Journal.h"

#include <string>

namespace visagist::cli {

std::string ChangeFailureText(const ChangeResult& result);
// entry is the entry the command was given (the second one of a swap names itself in the text).
std::string EntryFailureText(const EntryChangeResult& result, int entry);
// A line for stderr about the interrupted change that opening the folder found; "" for none.
std::string RecoveryNote(const RecoveryResult& recovery);

} // namespace visagist::cli
