/*
 * Registers an action with Tcl's event loop for the object's lifetime; standard exceptions end in
 * the log instead of unwinding through Tcl's C frames.
 */
#include "ui/tk/lecture.h"

#include <tcl.h>

#include "platform/system/journal.h"

namespace qova::ui::tk {

SurLecture::SurLecture(int fd, std::function<void()> action) : fd_(fd), action_(std::move(action)) {
    // Tcl keeps this raw address until the destructor removes the handler.
    Tcl_CreateFileHandler(fd_, TCL_READABLE, lisible, this);
}

SurLecture::~SurLecture() {
    Tcl_DeleteFileHandler(fd_);
}

void SurLecture::lisible(void* donnees, int) {
    try {
        static_cast<SurLecture*>(donnees)->action_();
    } catch (const std::exception& e) {
        platform::journal("pinlet")->error("erreur d'interface\n{}", e.what());
    }
}

}  // namespace qova::ui::tk
