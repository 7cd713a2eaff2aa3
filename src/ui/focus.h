#pragma once

#include <optional>
#include <string>

#include "ui/tk/widget.h"

namespace qova::ui {

inline constexpr const char* MODE_AUTO = "auto";
inline constexpr const char* MODE_SPLASH = "splash";
inline constexpr const char* MODE_OVERRIDE = "overrideredirect";

// Removes the title bar of a top-level window; returns the mode applied: "splash" (still
// managed by the window manager, so focus works natively) on X11 in the auto and splash
// modes, "overrideredirect" otherwise or when the toolkit refuses the splash type.
std::string appliquer_sans_decoration(const tk::Widget& fenetre,
                                      const std::string& mode = MODE_AUTO);

// Gives `widget` real keyboard focus, also in an override-redirect window where the toolkit
// alone only moves its internal focus. Does nothing while the window is not viewable; never
// throws.
void donner_focus(const tk::Widget& widget,
                  const std::optional<tk::Widget>& fenetre = std::nullopt) noexcept;

}  // namespace qova::ui
