/*
 * Shows an icon in the Windows notification area and turns its clicks into command words.
 * `executer` makes a message-only window and pumps messages on the calling thread; clicks arrive
 * at that window, whose procedure opens the menu or sends a command. `quitter` may run on another
 * thread and only posts WM_CLOSE, so that the window is destroyed, the icon removed and the loop
 * ended on the loop's own thread. Both share one `Etat`, where the window handle and the flags are
 * atomic.
 */
#include "platform/desktop/tray_windows.h"

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <stdexcept>

#include "platform/system/journal.h"
#include "platform/system/texte_large.h"

namespace qova::platform {
namespace {

// Numbers from WM_APP up are left to applications, so this one does not collide with a system
// message.
constexpr UINT MESSAGE_ICONE = WM_APP + 1;
constexpr UINT ID_ICONE = 1;

}  // namespace

struct TrayWindows::Etat {
    HICON icone = nullptr;
    SurCommande sur_commande;
    TexteMenu texte_menu;
    std::string titre;
    // Null until the icon has been added; `quitter` reads it to know whether there is a window to
    // close.
    std::atomic<HWND> fenetre{nullptr};
    std::atomic<bool> disponible{true};
    std::atomic<bool> quitte{false};

    // The icon is loaded from a file without LR_SHARED, so this state owns it and has to destroy
    // it.
    ~Etat() {
        if (icone) DestroyIcon(icone);
    }

    // Shows the menu at the pointer and hands the chosen word on.
    void menu(HWND hwnd) {
        HMENU popup = CreatePopupMenu();
        for (std::size_t i = 0; i < MENU.size(); ++i) {
            const std::wstring libelle = large(texte_menu(std::string(MENU[i].cle)));
            // Ids are the index plus one, because TrackPopupMenu returns 0 when nothing is chosen:
            // "quitter", at index 6, has id 7 and is read back as MENU[7 - 1].
            AppendMenuW(popup, MF_STRING | (i == 0 ? MF_DEFAULT : 0), i + 1, libelle.c_str());
            if (MENU[i].mot == "parametres" || MENU[i].mot == "apropos")
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        }
        POINT p;
        GetCursorPos(&p);
        SetForegroundWindow(hwnd);  // so that the menu closes when the user clicks elsewhere
        // TPM_RETURNCMD gives the choice back as the result instead of posting WM_COMMAND, which
        // `procedure` does not handle.
        const UINT choix = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                          p.x, p.y, 0, hwnd, nullptr);
        DestroyMenu(popup);
        if (choix >= 1 && choix <= MENU.size()) sur_commande(std::string(MENU[choix - 1].mot));
    }

    NOTIFYICONDATAW donnees(HWND hwnd) const {
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof d;
        d.hWnd = hwnd;
        d.uID = ID_ICONE;
        d.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
        d.uCallbackMessage = MESSAGE_ICONE;
        d.hIcon = icone;
        // Cut to leave room for the final zero: wstring::copy writes none, and the zeroed
        // structure already holds it.
        const std::wstring bulle = large(titre).substr(0, std::size(d.szTip) - 1);
        bulle.copy(d.szTip, bulle.size());
        return d;
    }
};

namespace {

using Etat = TrayWindows::Etat;

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until `boucle_tray` stores the state, so messages sent while the window is being
    // created get the default handling.
    auto* e = reinterpret_cast<Etat*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (e && message == MESSAGE_ICONE) {
        // The callbacks may throw, and an exception must not unwind through the system code that
        // called this procedure.
        try {
            if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) e->menu(hwnd);
            if (LOWORD(lparam) == WM_LBUTTONDBLCLK) e->sur_commande("afficher");
        } catch (const std::exception& erreur) {
            journal("pinlet.tray")->warn("commande du menu perdue : {}", erreur.what());
        }
        return 0;
    }
    // DefWindowProcW answers WM_CLOSE by destroying the window, which leads here. The window and
    // icon id together name the icon to remove.
    if (e && message == WM_DESTROY) {
        NOTIFYICONDATAW d = e->donnees(hwnd);
        Shell_NotifyIconW(NIM_DELETE, &d);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void boucle_tray(Etat& e) {
    const wchar_t* classe = L"qova-memo-tray";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = classe;
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, classe, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                nullptr);
    if (!hwnd) throw std::runtime_error("fenêtre de messages impossible");
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&e));
    NOTIFYICONDATAW d = e.donnees(hwnd);
    if (!Shell_NotifyIconW(NIM_ADD, &d)) {
        DestroyWindow(hwnd);
        throw std::runtime_error("zone de notification absente");
    }
    e.fenetre = hwnd;
    // A stop asked while the window was being made found no window to close.
    if (e.quitte) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    // GetMessageW returns 0 for the WM_QUIT that PostQuitMessage causes and -1 on an error; both
    // end the loop.
    for (MSG m; GetMessageW(&m, nullptr, 0, 0) > 0;) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace

TrayWindows::TrayWindows(const std::filesystem::path& icone, SurCommande sur_commande,
                         TexteMenu texte_menu, std::string titre)
    : etat_(std::make_shared<Etat>()) {
    // An IMAGE_ICON load needs an .ico file: "x/a.png" becomes "x/qova-voro.ico".
    const auto fichier =
        icone.extension() == ".ico" ? icone : icone.parent_path() / "qova-voro.ico";
    etat_->icone = static_cast<HICON>(LoadImageW(nullptr, fichier.wstring().c_str(), IMAGE_ICON, 0,
                                                 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (!etat_->icone) throw std::runtime_error("icône illisible");
    etat_->sur_commande = std::move(sur_commande);
    etat_->texte_menu = std::move(texte_menu);
    etat_->titre = std::move(titre);
}

bool TrayWindows::disponible() const {
    return etat_->disponible;
}

void TrayWindows::executer() {
    try {
        boucle_tray(*etat_);
    } catch (const std::exception& erreur) {
        journal("pinlet.tray")->warn("zone de notification indisponible : {}", erreur.what());
        etat_->disponible = false;
    }
}

void TrayWindows::quitter() {
    // Set before the window is read, while `boucle_tray` publishes the window before reading this
    // flag: whatever the timing, at least one side posts WM_CLOSE.
    etat_->quitte = true;
    if (HWND hwnd = etat_->fenetre.load()) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

std::shared_ptr<IconeTray> creer_icone(const std::filesystem::path& icone, SurCommande sur_commande,
                                       TexteMenu texte_menu, std::string titre) {
    return std::make_shared<TrayWindows>(icone, std::move(sur_commande), std::move(texte_menu),
                                         std::move(titre));
}

}  // namespace qova::platform
