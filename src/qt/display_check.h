// Whether the dialog has a display to open on, decided before the toolkit tries to connect.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What the dialog reads to decide: the `-platform` argument, if any, the environment's
/// QT_QPA_PLATFORM, the X display (the `-display` argument, or DISPLAY) and WAYLAND_DISPLAY
/// (empty when unset).
struct DisplaySettings {
    std::optional<std::string_view> platform_argument;
    std::string_view platform_variable;
    std::string_view display;
    std::string_view wayland_display;
};

/// The one line that says there is no display and what converts without one, when the
/// toolkit would look for an X or Wayland display that the environment does not name;
/// otherwise nothing (another platform, or a display named, which the toolkit then tries).
std::optional<std::string> missing_display_message(const DisplaySettings& settings);

/// The one line for an X display that is named but cannot be reached (":5" where no X server
/// listens), said in place of the toolkit's abort.
std::string unreachable_display_message(std::string_view display);
