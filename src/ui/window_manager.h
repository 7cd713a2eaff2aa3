#pragma once

namespace qova::ui {

// The six operations through which the controller and the desktop channel move the note
// window; nothing else moves it.
class WindowManager {
  public:
    virtual ~WindowManager() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void raise_for_alert() = 0;
    virtual void restore_position() = 0;
    virtual void save_position() = 0;
    virtual void startup() = 0;
};

}  // namespace qova::ui
