/*
 * Helpers for platform tests that need their own session bus, a thread without root's file
 * privileges, or a fresh process for one test. The bus dies with its object, and its address with
 * it. Work on the other thread behaves like a plain call: it has ended on return, and its
 * exception reaches the caller.
 */
#include "platform/outils.h"

#include <exception>
#include <filesystem>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "support/attente.h"

namespace qova::test {

BusPrive::BusPrive()
    : bus_({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
           {platform::Processus::Sortie::capturee, platform::Processus::Sortie::ignoree}) {
    attendre_que([&] {
        // A line without its newline may still be arriving, so the address is taken only once that
        // is there.
        const std::string sortie = bus_.sortie();
        if (const auto fin = sortie.find('\n'); fin != std::string::npos)
            adresse_ = sortie.substr(0, fin);
        return !adresse_.empty();
    });
}

void sans_passe_droit(const std::function<void()>& action) {
    std::exception_ptr erreur;
    std::thread fil([&] {
        // Capabilities belong to each thread: only this one loses them, through the raw call.
        __user_cap_header_struct entete{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct donnees[2]{};
        if (::syscall(SYS_capget, &entete, donnees) == 0) {
            // These capabilities are numbers 1, 2 and 3, so each clears one bit of word 0, and
            // only in the effective set.
            for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                donnees[cap / 32].effective &= ~(1u << (cap % 32));
            ::syscall(SYS_capset, &entete, donnees);
        }
        try {
            action();
        } catch (...) {
            erreur = std::current_exception();
        }
    });
    fil.join();
    if (erreur) std::rethrow_exception(erreur);
}

Resultat relancer_test(const std::string& nom_test, const std::map<std::string, std::string>& env,
                       const std::string& programme) {
    const std::string chemin =
        programme.empty() ? std::filesystem::read_symlink("/proc/self/exe").string() : programme;
    return executer({chemin, "--gtest_filter=" + nom_test}, env);
}

}  // namespace qova::test
