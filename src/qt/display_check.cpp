// Whether the dialog has a display to open on.
#include "qt/display_check.h"

namespace {

constexpr std::string_view kCommandLine = "; yorl-convert converts on the command line";

/// The platform's name without its options ("xcb:nograb" is xcb).
std::string_view platform_name(std::string_view platform) {
    return platform.substr(0, platform.find(':'));
}

}  // namespace

std::optional<std::string> missing_display_message(const DisplaySettings& settings) {
    const std::string_view chosen = settings.platform_argument.has_value()
                                        ? *settings.platform_argument
                                        : settings.platform_variable;
    // A list of platforms to try in turn is the toolkit's to work through.
    if (chosen.find(';') != std::string_view::npos)
        return std::nullopt;
    const std::string_view name = platform_name(chosen);
    const std::string tail(kCommandLine);
    if (name.empty()) {
        // The toolkit's own choice: the X display, or a Wayland session's.
        if (!settings.display.empty() || !settings.wayland_display.empty())
            return std::nullopt;
        return "yorl-converter: no display to open the dialog on (neither DISPLAY nor "
               "WAYLAND_DISPLAY is set)" +
               tail;
    }
    if (name == "xcb" && settings.display.empty())
        return "yorl-converter: no display to open the dialog on (DISPLAY is not set)" + tail;
    // Wayland finds its default socket without WAYLAND_DISPLAY; the other platforms (offscreen,
    // a frame buffer) need no display named here.
    return std::nullopt;
}

std::string unreachable_display_message(std::string_view display) {
    std::string line = "yorl-converter: cannot connect to the display";
    if (!display.empty())
        line.append(" ").append(display);
    return line.append(kCommandLine);
}
