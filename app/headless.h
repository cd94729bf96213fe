// The headless command: the same join as "Start Joining", for scripts.
//   folioweld --join -o FOLDER [--print-list] ITEM...
//   folioweld --join -o FOLDER [--print-list] --list FILE
#pragma once

#include <QStringList>

namespace folioweld::app {

// True when the arguments ask for the headless command rather than the window.
bool wantsHeadless(const QStringList &arguments);

// Runs it and returns the exit status: 0 "Done.", 1 "Can not join.", 2 for
// "No files added.", a missing output folder or bad usage. Needs a
// QCoreApplication.
int runHeadless(const QStringList &arguments);

} // namespace folioweld::app
