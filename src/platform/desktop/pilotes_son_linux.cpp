/*
 * Replaces the message callbacks of ALSA and JACK with empty functions, through setters looked up
 * at run time.
 */
#include "platform/desktop/pilotes_son.h"

#include <dlfcn.h>

#include <initializer_list>

namespace qova::platform {
namespace {

extern "C" void alsa_muet(const char*, int, const char*, int, const char*, ...) {}
extern "C" void jack_muet(const char*) {}

}  // namespace

void faire_taire_pilotes_son() {
    // RTLD_NOLOAD gives null for a library that is not in memory instead of loading it; otherwise
    // it adds a reference, which dlclose gives back.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using Fonction = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
        if (auto f = reinterpret_cast<Fonction>(dlsym(alsa, "snd_lib_error_set_handler")))
            f(alsa_muet);
        dlclose(alsa);
    }
    if (void* jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        using Fonction = void (*)(void (*)(const char*));
        for (const char* nom : {"jack_set_error_function", "jack_set_info_function"})
            if (auto f = reinterpret_cast<Fonction>(dlsym(jack, nom))) f(jack_muet);
        dlclose(jack);
    }
}

}  // namespace qova::platform
