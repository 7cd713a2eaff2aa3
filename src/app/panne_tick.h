#pragma once

namespace qova::app {

// What to report of the n-th failed tick in a row, so that a lasting fault (an unreadable
// database) neither floods the log nor stays silent: the first with its trace and a message
// on the status line, then a reminder at 10, 60 and every multiple of 300, nothing otherwise.
enum class RapportPanne { premiere, rappel, rien };

RapportPanne rapport_panne(int n);

}  // namespace qova::app
