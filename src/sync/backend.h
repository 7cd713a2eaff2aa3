#pragma once

#include <stdexcept>
#include <string>

namespace qova::core {
class MoteurRappels;
}

namespace qova::sync {

// The source does not answer, or answers wrongly: the application carries on with its local
// data and tries again at the next pass. The message is one of "Core injoignable : …",
// "Réponse illisible du Core" or "Core HTTP " and the status.
class SourceIndisponible : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One source of mirrored reminders. Both operations run on the controller's sync thread and
// keep all their state in the store; every status they change goes through the engine, under its
// lock, like the user's own decisions.
class BackendSynchro {
  public:
    virtual ~BackendSynchro() = default;
    virtual std::string nom() const { return "base"; }
    // Brings the source's alerts into the store; the number of alerts the source listed.
    virtual int pull(core::MoteurRappels& moteur) = 0;
    // Sends the queued decisions, oldest first; the number the source settled. Those not yet
    // delivered stay queued.
    virtual int push(core::MoteurRappels& moteur) = 0;
    // Ends the exchange under way soon and refuses later ones (they raise SourceIndisponible),
    // so that a pass can be stopped; callable from any thread.
    virtual void interrompre() {}
};

}  // namespace qova::sync
