// vossik-cli --copy: the copy trainer in the terminal, a group heard, the answer typed and scored, then the next.
#pragma once

#include "CliOptions.h"
#include "CliStatus.h"

#include <iosfwd>

namespace vossik {

// Plays the groups that the practice options make (or the words of the text) one by one through the live output; after each, reads the answer from the
// terminal on standard input and shows it marked against the group. Ends after the last group, at Ctrl+D, or
// at a stop signal, which stops the sound at once; then prints the accuracy and the characters missed most,
// and appends the session to the practice history. Returns the exit status (ExitSignalBase + the signal when
// one ended it); throws Exception with a message for the user.
int RunCopy(TCliOptions& Options, std::ostream& Out, std::ostream& Err);

// vossik-cli --history: the sessions of the practice history as a table.
int RunHistory(std::ostream& Out, std::ostream& Err);

} // namespace vossik
