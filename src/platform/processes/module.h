#pragma once

namespace qova::platform {

// The address of `fonction` in the program's own module `nom` ("qova-memo-bureau.so"), found
// beside the program (build tree) or in its library folder once installed, and kept loaded
// for the rest of the process: objects it made may outlive the call. Throws
// std::runtime_error when the module cannot be loaded or lacks the function.
void* entree_module(const char* nom, const char* fonction);

}  // namespace qova::platform

// The function `f` of the program's module `nom`, with its declared type. Windows links that
// module's code into the program itself, so there it is the linked function.
#ifdef _WIN32
#define QOVA_ENTREE_MODULE(nom, f) (static_cast<void>(nom), &f)
#else
#define QOVA_ENTREE_MODULE(nom, f) \
    reinterpret_cast<decltype(&f)>(::qova::platform::entree_module(nom, #f))
#endif
