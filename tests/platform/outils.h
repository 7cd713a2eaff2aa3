#pragma once

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/processes/processus.h"
#include "support/capture_journal.h"
#include "support/process.h"

namespace qova::test {

// Runs `action` on a thread that has given up root's power to ignore file permissions, so
// that a read-only folder really refuses changes even when the tests run as root.
void sans_passe_droit(const std::function<void()>& action);

// A session bus of its own for a test, so that the real keyring of the test environment is
// left alone; its address, empty when dbus-daemon gave none.
class BusPrive {
  public:
    BusPrive();
    const std::string& adresse() const { return adresse_; }

  private:
    platform::Processus bus_;
    std::string adresse_;
};

// Runs the named test of this test program (or of a copy of it at `programme`) in a new
// process with `env` added: for what a process does only once (its D-Bus connection) or must
// observe about itself (the path it runs from).
Resultat relancer_test(const std::string& nom_test, const std::map<std::string, std::string>& env,
                       const std::string& programme = {});

}  // namespace qova::test
