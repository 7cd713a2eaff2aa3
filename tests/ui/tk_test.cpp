// The Tk layer under a real X server: text crosses literally, posts arrive from any thread,
// a failing callback is logged and the loop goes on.
#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include <signal.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "pilotage.h"
#include "platform/system/journal.h"
#include "support/temp_home.h"
#include "ui/tk/asynchrone.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/poste.h"
#include "ui/tk/widget.h"

using namespace qova::ui::tk;
using namespace std::chrono_literals;

namespace {

// Captures what the loggers write during a test.
class JournalCapture {
  public:
    JournalCapture() {
        sortie_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(flux_);
        qova::platform::definir_sorties({sortie_});
    }
    // Detaches the sink first: it writes into flux_, which is destroyed once this body has run.
    ~JournalCapture() { qova::platform::definir_sorties({}); }
    std::string texte() {
        sortie_->flush();
        return flux_.str();
    }

  private:
    // Declared before the sink, which keeps a reference to it, so that it is destroyed after it.
    std::ostringstream flux_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sortie_;
};

}  // namespace

TEST(Tk, UserTextIsShownLiterallyAndRunsNothing) {
    qova::test::TempHome home;
    auto temoin = home.root() / "x";
    Interpreteur tk;
    Widget racine(tk, ".");
    auto texte = racine.enfant("text");
    // Brackets, a lone brace, a dollar, a backslash and a closing quote each mean something to a
    // Tcl parser; if one of the touch commands were evaluated, it would leave the witness file.
    // The last two values try characters beyond 16 bits, combining marks and length.
    const std::vector<std::string> corps = {"[exec touch " + temoin.string() + "]",
                                            "{",
                                            "}",
                                            "$HOME",
                                            "\\",
                                            "x\"; exec touch " + temoin.string() + "; #",
                                            "a 😀 b 🕒 é ّ שָׁלוֹם",
                                            std::string(100000, 'z') + "🗑"};
    for (const auto& c : corps) {
        auto label = racine.enfant("label", {{"-text", c}});
        EXPECT_EQ(label.option("-text"), c);
        texte.appel({"delete", "1.0", "end"});
        texte.appel({"insert", "end", c});
        // A text widget keeps a final newline of its own, so end-1c leaves it out.
        EXPECT_EQ(texte.appel({"get", "1.0", "end-1c"}), c);
        auto police = creer_police(tk, {{"-family", c}, {"-size", 10}});
        EXPECT_EQ(tk.eval({"font", "configure", police, "-family"}), c);
    }
    // Lets queued events run before looking for the witness, so a deferred evaluation would show
    // too.
    tk.traiter_evenements();
    EXPECT_FALSE(std::filesystem::exists(temoin));
}

TEST(Tk, EmojiStaysWholeInTheTextWidget) {
    Interpreteur tk;
    auto texte = Widget(tk, ".").enfant("text");
    texte.appel({"insert", "end", "a😀b"});
    // The emoji is one surrogate pair for Tcl: "b" follows it and deleting the pair leaves "ab".
    EXPECT_EQ(texte.appel({"get", "1.3", "1.4"}), "b");
    // The end index is excluded: a is at 1.0 and the pair at 1.1 and 1.2, so this removes both
    // halves.
    texte.appel({"delete", "1.1", "1.3"});
    EXPECT_EQ(texte.appel({"get", "1.0", "end-1c"}), "ab");
}

TEST(Tk, PostsFromManyThreadsRunOnTheUserInterfaceThread) {
    Interpreteur tk;
    const auto fil_ui = std::this_thread::get_id();
    int recus = 0;
    bool tous_sur_ui = true;
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&, poste = tk.poste()] {
            for (int i = 0; i < 100; ++i)
                EXPECT_TRUE(poste->poster([&] {
                    // Plain variables are enough as long as the closures run on the one thread
                    // that serves the loop, which is what the thread check here tests.
                    ++recus;
                    tous_sur_ui = tous_sur_ui && std::this_thread::get_id() == fil_ui;
                }));
        });
    // All 4 × 100 posts are made before the loop serves any: poster must queue and return, or this
    // join would never end.
    for (auto& f : fils) f.join();
    EXPECT_TRUE(qova::test::attendre_tk(tk, [&] { return recus >= 400; })) << recus;
    EXPECT_EQ(recus, 400);
    EXPECT_TRUE(tous_sur_ui);
}

TEST(Tk, PostAfterTheLoopEndedIsARefusedNoOp) {
    // Held outside the scope so that it outlives the interpreter; poster then answers false
    // instead of queuing for a loop that is gone.
    std::shared_ptr<Poste> poste;
    bool execute = false;
    {
        Interpreteur tk;
        poste = tk.poste();
        // Queued but never served: dropped with the interpreter.
        EXPECT_TRUE(poste->poster([&] { execute = true; }));
    }
    EXPECT_FALSE(poste->poster([&] { execute = true; }));
    EXPECT_FALSE(execute);
}

TEST(Tk, AFailingCallbackIsLoggedAndTheLoopGoesOn) {
    JournalCapture journal;
    Interpreteur tk;
    auto bouton = Widget(tk, ".").enfant("toplevel").enfant("label", {{"-text", "x"}});
    bouton.pack();
    ASSERT_TRUE(qova::test::visible(tk, bouton));
    bouton.lier("<<Essai>>",
                [](const Evenement&) { throw std::runtime_error("panne de liaison"); });
    tk.apres(0, [] { throw std::runtime_error("panne de minuteur"); });
    tk.poste()->poster([] { throw std::runtime_error("panne de poste"); });
    bool suite = false;
    // This later timer shows that the loop still turns after a failure.
    tk.apres(30, [&] { suite = true; });
    // The event is delivered during this call, so the binding's exception has to be caught on the
    // way and must not come out of eval.
    tk.eval({"event", "generate", bouton.chemin(), "<<Essai>>"});
    EXPECT_TRUE(qova::test::attendre_tk(tk, [&] {
        return suite && journal.texte().find("panne de poste") != std::string::npos;
    })) << journal.texte();
    auto texte = journal.texte();
    for (const char* panne : {"panne de liaison", "panne de minuteur", "panne de poste"}) {
        EXPECT_NE(texte.find(panne), std::string::npos) << panne;
    }
    EXPECT_NE(texte.find("erreur d'interface"), std::string::npos);
}

TEST(Tk, TimersRunOnceAndCancelledOnesNever) {
    Interpreteur tk;
    int a = 0, b = 0;
    std::optional<Minuteur> annule = tk.apres(20, [&] { ++a; });
    std::optional<Minuteur> echu = tk.apres(0, [&] { ++b; });
    // Cancelled before the loop has run, and the handle is emptied; the 60 ms wait then goes well
    // past its 20 ms.
    tk.annuler(annule);
    EXPECT_FALSE(annule);
    tk.attendre(60ms);
    tk.annuler(echu);  // already fired: ignored
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(Tk, BindingsReceiveEventFieldsAndDieWithTheirWidget) {
    Interpreteur tk;
    auto label = Widget(tk, ".").enfant("toplevel").enfant("label", {{"-text", "x"}});
    label.pack();
    ASSERT_TRUE(qova::test::visible(tk, label));
    // Key events go to the window with the focus, so the label must have it before the event is
    // generated.
    tk.eval({"focus", "-force", label.chemin()});
    Evenement recu;
    label.lier("<KeyPress>", [&](const Evenement& e) { recu = e; });
    // Counted with the KeyPress binding in place: destroying the label must remove exactly that
    // one command.
    auto avant = elements(tk, tk.eval({"info", "commands", "::qova_cb*"})).size();
    tk.eval({"event", "generate", label.chemin(), "<KeyPress>", "-keysym", "braceleft", "-x", "7",
             "-y", "9"});
    EXPECT_EQ(recu.touche, "braceleft");
    EXPECT_EQ(recu.caractere, "{");
    EXPECT_EQ(recu.x, 7);
    EXPECT_EQ(recu.y, 9);
    label.detruire();
    EXPECT_EQ(elements(tk, tk.eval({"info", "commands", "::qova_cb*"})).size(), avant - 1);
}

TEST(Tk, AnAsynchronousRequestRunsInsideTheLoop) {
    Interpreteur tk;
    std::thread::id fil_action;
    Asynchrone demande([&] {
        fil_action = std::this_thread::get_id();
        tk.quitter();
    });
    std::thread signal([&] {
        // Gives the loop time to be waiting, so that the request has to wake it.
        std::this_thread::sleep_for(20ms);
        demande.marquer();
    });
    tk.boucle();  // returns only once the request ran
    signal.join();
    EXPECT_EQ(fil_action, std::this_thread::get_id());
}

// The request made from a real signal handler: the action runs once in the loop however many
// signals arrived before the loop served them.
Asynchrone* demande_signal = nullptr;
// A handler receives nothing but the signal number, hence the global pointer; it only marks the
// request and leaves the action to the loop.
void marquer_depuis_signal(int) {
    demande_signal->marquer();
}

TEST(Tk, ASignalHandlerRequestRunsOnceInsideTheLoop) {
    Interpreteur tk;
    int executions = 0;
    Asynchrone demande([&] { ++executions; });
    // Set before the handler is installed and cleared after the old one is back, so the handler
    // does not meet a null pointer.
    demande_signal = &demande;
    struct sigaction action {
    }, precedente{};
    action.sa_handler = marquer_depuis_signal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &precedente), 0);
    // raise returns after the handler has run, so three requests have been made by the next line
    // and must merge into one execution.
    for (int i = 0; i < 3; ++i) ::raise(SIGUSR1);
    EXPECT_EQ(executions, 0) << "nothing runs inside the handler";
    // The pipe is watched by Tcl's notifier thread: wait for the loop to see it.
    EXPECT_TRUE(qova::test::attendre_tk(tk, [&] { return executions > 0; }));
    tk.attendre(50ms);  // a second run would come now
    ::sigaction(SIGUSR1, &precedente, nullptr);
    demande_signal = nullptr;
    EXPECT_EQ(executions, 1);
}
