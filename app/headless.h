// The headless command: the same join as "Start Joining", for scripts.
//   folioweld --join -o FOLDER [--print-list] ITEM...
//   folioweld --join -o FOLDER [--print-list] --list FILE
#pragma once

#include <QStringList>

namespace folioweld::app {

// True when the arguments ask for the headless command rather than the window.
bool wantsHeadless(const QStringList &arguments);

// Runs it and returns the exit status: 0 "Done." with every item joined, 1
// "Can not join.", 2 for "No files added.", a missing output folder or bad
// usage, 3 "Done." with some items not joined. arguments as decodedName()
// gives them, so that a name that is not UTF-8 is told as such. Needs a
// QCoreApplication.
int runHeadless(const QStringList &arguments);

} // namespace folioweld::app
