#pragma once

// Driving a real Tk under X from the window tests: waits on a condition while events are
// served, real input through xdotool, and the window's timers run by hand instead of raced.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::test {

// Serves events until `condition` holds or `delai` passes; whether it held.
inline bool attendre_tk(ui::tk::Interpreteur& tk, const std::function<bool()>& condition,
                        std::chrono::milliseconds delai = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        tk.traiter_evenements();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= fin) return false;
        tk.attendre(std::chrono::milliseconds(10));
    }
}

// Waits until the window is viewable: input sent to it before is lost.
inline ::testing::AssertionResult visible(ui::tk::Interpreteur& tk, const ui::tk::Widget& w) {
    if (attendre_tk(tk, [&] { return w.winfo("viewable") == 1; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << w.chemin() << " was never mapped";
}

// Real input through the X server `ecran` ($DISPLAY when empty): xdotool runs while this
// thread serves events, then a round trip to the server (XQueryPointer) brings in whatever
// that input caused, which is served before this returns.
inline ::testing::AssertionResult xdotool(ui::tk::Interpreteur& tk,
                                          std::vector<std::string> actions,
                                          const std::string& ecran = {}) {
    actions.insert(actions.begin(), "xdotool");
    std::map<std::string, std::string> env;
    if (!ecran.empty()) env["DISPLAY"] = ecran;
    std::atomic<bool> fini = false;
    Resultat r;
    std::thread fil([&] {
        r = executer(actions, env);
        fini = true;
    });
    while (!fini) tk.attendre(std::chrono::milliseconds(10));
    fil.join();
    tk.eval({"winfo", "pointerxy", "."});
    tk.traiter_evenements();
    if (r.status != 0) return ::testing::AssertionFailure() << "xdotool failed: " << r.err;
    return ::testing::AssertionSuccess();
}

// How many timers of `ms` milliseconds are pending.
inline int minuteurs(const ui::tk::Interpreteur& tk, int ms) {
    int n = 0;
    for (const auto& [minuteur, delai] : tk.minuteurs_en_attente()) n += delai == ms;
    return n;
}

// Runs now the one pending timer of `ms` milliseconds (timers frozen by the test).
inline ::testing::AssertionResult echoir(ui::tk::Interpreteur& tk, int ms) {
    std::vector<ui::tk::Minuteur> trouves;
    for (const auto& [minuteur, delai] : tk.minuteurs_en_attente())
        if (delai == ms) trouves.push_back(minuteur);
    if (trouves.size() != 1)
        return ::testing::AssertionFailure()
               << trouves.size() << " pending timers of " << ms << " ms, expected one";
    tk.echoir(trouves.front());
    tk.traiter_evenements();
    return ::testing::AssertionSuccess();
}

}  // namespace qova::test
