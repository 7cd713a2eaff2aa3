/*
 * Runs child processes through CreateProcessW, with optional capture of their output and an
 * optional job object that ends a whole group. The constructor builds the command line, prepares
 * the three standard handles, starts the child and gives each captured pipe to a reader thread.
 * Readers append to buffers they share with the object, under each buffer's lock, so they can
 * outlive it. Waiting records the exit status and joins the readers, after which the captured text
 * is complete. Once a child is detached its process handle is closed, so the methods test that
 * flag before touching the handle.
 */
#include <windows.h>

#include <filesystem>
#include <mutex>

#include "platform/processes/fils.h"
#include "platform/processes/processus.h"
#include "platform/system/texte_large.h"

namespace qova::platform {
namespace {

// Quotes one argument the way the C runtime splits a command line back into arguments.
std::wstring citer(const std::wstring& argument) {
    // An empty argument still needs its quotes: without them it would vanish from the line and
    // shift the arguments after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring cite = L"\"";
    std::size_t barres = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++barres;
            continue;
        }
        // Backslashes are special only before a quote, where each is doubled and one more escapes
        // the quote: `a\"b` becomes `a\\\"b`. Before any other character they are copied as they
        // are, so `C:\a b` keeps its single backslash.
        cite.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
        barres = 0;
        cite += c;
    }
    // A trailing run comes just before the closing quote, so it is doubled too: `C:\my dir\` ends
    // in `\\"`. A single backslash there would escape the quote and merge the next argument into
    // this one.
    cite.append(barres * 2, L'\\');
    return cite + L"\"";
}

struct Tampon {
    std::mutex verrou;
    std::string texte;
};

void lire_tube(HANDLE tube, std::shared_ptr<Tampon> tampon) {
    char bloc[8192];
    DWORD lus = 0;
    // The read fails once every write handle of the pipe is closed, which is the normal end of
    // this loop. The lock is taken only after the blocking read, so the text can be copied out
    // while the child is silent.
    while (::ReadFile(tube, bloc, sizeof bloc, &lus, nullptr) && lus > 0) {
        std::lock_guard garde(tampon->verrou);
        tampon->texte.append(bloc, lus);
    }
    ::CloseHandle(tube);
}

[[noreturn]] void echec(const std::string& quoi) {
    throw ErreurProcessus(quoi + " : erreur " + std::to_string(::GetLastError()));
}

// The handle is marked inheritable because the child receives only handles marked so.
HANDLE nul_heritable(DWORD acces) {
    SECURITY_ATTRIBUTES heritage{sizeof heritage, nullptr, TRUE};
    HANDLE nul = ::CreateFileW(L"NUL", acces, FILE_SHARE_READ | FILE_SHARE_WRITE, &heritage,
                               OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) echec("Ouverture de NUL");
    return nul;
}

// A job object whose processes all end when it is ended or closed: the child and whatever
// it starts.
HANDLE creer_travail() {
    HANDLE travail = ::CreateJobObjectW(nullptr, nullptr);
    if (!travail) echec("Création d'un groupe de processus");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
    // With this limit the group also ends if this program dies without running the destructor,
    // since the system then closes its handles.
    limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(travail, JobObjectExtendedLimitInformation, &limites,
                                   sizeof limites)) {
        ::CloseHandle(travail);
        echec("Création d'un groupe de processus");
    }
    return travail;
}

}  // namespace

struct Processus::Etat {
    PROCESS_INFORMATION info{};
    HANDLE travail = nullptr;  // the job object of a group, null otherwise
    std::optional<int> statut;
    bool detache = false;
    std::shared_ptr<Tampon> sortie = std::make_shared<Tampon>();
    std::shared_ptr<Tampon> erreurs = std::make_shared<Tampon>();
    Fil lecteurs[2];

    void finir() {
        DWORD code = 0;
        ::GetExitCodeProcess(info.hProcess, &code);
        statut = static_cast<int>(code);
        // Joining waits until the readers have met the end of their pipes, so no captured text is
        // missing afterwards. A stream that was not captured has an empty handle here, whose join
        // returns at once.
        for (Fil& lecteur : lecteurs) lecteur.joindre();
    }
};

Processus::Processus(const std::vector<std::string>& argv, Options options)
    : etat_(std::make_unique<Etat>()) {
    if (argv.empty()) throw std::invalid_argument("Commande vide");
    std::wstring ligne;
    if (options.ligne_utilisateur)
        ligne = large(argv.front());
    else
        for (const std::string& argument : argv)
            ligne += (ligne.empty() ? L"" : L" ") + citer(large(argument));
    if (options.groupe) etat_->travail = creer_travail();

    // Handles given to the child, closed here once it has its own copies.
    std::vector<HANDLE> pour_enfant;
    HANDLE lecture[2] = {nullptr, nullptr};
    // Gives the handle the child will use for one output stream. Only handles opened here enter
    // `pour_enfant`; an inherited standard handle belongs to the program and must stay open.
    const auto flux = [&](Sortie mode, DWORD standard, int i) -> HANDLE {
        if (mode == Sortie::heritee) return ::GetStdHandle(standard);
        if (mode == Sortie::ignoree) return pour_enfant.emplace_back(nul_heritable(GENERIC_WRITE));
        // Both ends of the pipe are created inheritable, then the read end is taken back, so that
        // the child receives only the end it writes to.
        SECURITY_ATTRIBUTES heritage{sizeof heritage, nullptr, TRUE};
        HANDLE ecriture = nullptr;
        if (!::CreatePipe(&lecture[i], &ecriture, &heritage, 0)) echec("Création d'un tube");
        ::SetHandleInformation(lecture[i], HANDLE_FLAG_INHERIT, 0);
        return pour_enfant.emplace_back(ecriture);
    };
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = pour_enfant.emplace_back(nul_heritable(GENERIC_READ));
    demarrage.hStdOutput = flux(options.sortie, STD_OUTPUT_HANDLE, 0);
    demarrage.hStdError = flux(options.erreurs, STD_ERROR_HANDLE, 1);
    // A group's child waits, suspended, until it is in the job: nothing it starts escapes.
    const DWORD drapeaux = CREATE_UNICODE_ENVIRONMENT |
                           (options.sans_fenetre ? CREATE_NO_WINDOW : 0) |
                           (etat_->travail ? CREATE_SUSPENDED : 0);
    // No application name is given, so the program is taken from the first word of the line and
    // searched for by the system. The line must be a writable buffer, as CreateProcessW may modify
    // it.
    const BOOL lance = ::CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, drapeaux,
                                        nullptr, nullptr, &demarrage, &etat_->info);
    // Saved before the handles are closed, since those calls may replace the last error; it is put
    // back before `echec` reads it.
    const DWORD erreur = ::GetLastError();
    // Our copies of the write ends must go even when the start succeeded: while one stays open the
    // readers never see the end of the pipe, and joining them would block forever.
    for (HANDLE h : pour_enfant) ::CloseHandle(h);
    if (!lance) {
        for (HANDLE h : lecture)
            if (h) ::CloseHandle(h);
        ::SetLastError(erreur);
        echec("Impossible de lancer " + argv[0]);
    }
    // A child that cannot enter the job is ended before it has run any instruction, rather than
    // left to run outside its group.
    if (etat_->travail) {
        if (!::AssignProcessToJobObject(etat_->travail, etat_->info.hProcess))
            ::TerminateProcess(etat_->info.hProcess, 1);
        ::ResumeThread(etat_->info.hThread);
    }
    ::CloseHandle(etat_->info.hThread);
    const std::shared_ptr<Tampon> tampons[2] = {etat_->sortie, etat_->erreurs};
    // Each reader owns its pipe handle from here and closes it when done.
    for (int i = 0; i < 2; ++i)
        if (lecture[i])
            etat_->lecteurs[i] =
                lancer_fil("lecteur", [h = lecture[i], t = tampons[i]] { lire_tube(h, t); });
}

Processus::~Processus() {
    if (!etat_->statut && !etat_->detache) {
        tuer();
        attendre();
    }
    // A detached child's output is still drained until it closes its pipes; the program's
    // list of threads keeps the readers.
    if (!etat_->detache) ::CloseHandle(etat_->info.hProcess);
    if (etat_->travail) ::CloseHandle(etat_->travail);
}

long Processus::pid() const {
    return static_cast<long>(etat_->info.dwProcessId);
}

std::optional<int> Processus::poll() {
    return attendre(std::chrono::milliseconds(0));
}

std::optional<int> Processus::attendre(std::optional<std::chrono::milliseconds> delai) {
    // The recorded status is returned on later calls. A detached child has no usable handle left,
    // so its status stays absent.
    if (etat_->statut || etat_->detache) return etat_->statut;
    const DWORD ms = delai ? static_cast<DWORD>(delai->count()) : INFINITE;
    // A delay of 0, as `poll` passes, only looks at the current state. A failed wait gives the
    // same absent result as one that ran out of time.
    if (::WaitForSingleObject(etat_->info.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    etat_->finir();
    return etat_->statut;
}

// Windows has no polite stop for a console program: both end the child at once.
void Processus::terminer() {
    tuer();
}

// A child ended here reports exit code 1, like a program that returned 1 by itself. The call may
// return before the child is gone, which is why the destructor waits afterwards.
void Processus::tuer() {
    if (etat_->detache) return;
    // The group's other processes may outlive the child itself.
    if (etat_->travail)
        ::TerminateJobObject(etat_->travail, 1);
    else if (!etat_->statut)
        ::TerminateProcess(etat_->info.hProcess, 1);
}

void Processus::detacher() {
    if (etat_->statut || etat_->detache) return;
    // From here on no status will be recorded, but `pid` still answers, from the number kept in
    // `info`.
    etat_->detache = true;
    ::CloseHandle(etat_->info.hProcess);
}

std::string Processus::sortie() const {
    // Before the child has been waited for, a reader may still be appending, so the copy is made
    // under its lock and may hold only part of the output.
    std::lock_guard garde(etat_->sortie->verrou);
    return etat_->sortie->texte;
}

std::string Processus::erreurs() const {
    std::lock_guard garde(etat_->erreurs->verrou);
    return etat_->erreurs->texte;
}

std::filesystem::path nom_programme(const std::string& nom) {
    return nom + ".exe";
}

// Windows runs any file whose name says it is a program.
void rendre_executable(const std::filesystem::path&) {}

}  // namespace qova::platform
