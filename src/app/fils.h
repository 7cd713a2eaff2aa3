#pragma once

#include <functional>
#include <string>
#include <thread>

namespace qova::app {

// Starts a detached background thread named `nom` ("ia-locale", "tray", ...). An exception
// escaping `travail` is logged CRITICAL "exception non gérée dans le thread <nom>" with its
// trace and ends only that thread. Failing to start a thread throws std::system_error.
void lancer_fil(std::string nom, std::function<void()> travail);

// The same thread, left joinable for its owner.
std::thread fil_nomme(std::string nom, std::function<void()> travail);

// Runs `travail` on the calling thread; an exception escaping it is logged as one escaping
// the thread would be, and goes no further: a long-lived thread carries on with its next task.
void contenir_exceptions(const std::function<void()>& travail);

// The name of the calling thread: the one given to `lancer_fil`, else the system's, else "?".
std::string nom_du_fil();

// Makes std::terminate log the exception that caused it, CRITICAL "exception non gérée" on
// the thread that installed the hook (the main one), "exception non gérée dans le thread %s"
// on any other, then flush the log before the previous handler ends the process.
void capturer_exceptions_non_gerees();

}  // namespace qova::app
