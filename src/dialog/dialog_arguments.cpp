// What the converter dialog's arguments ask for.
#include "dialog/dialog_arguments.h"

// Only the first argument is looked at: "--help" after a file name, or after "--", counts as a
// path. An empty list also means convert, and dialog_paths then gives no paths.
DialogRequest dialog_request(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return DialogRequest::convert;
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h")
        return DialogRequest::help;
    if (first == "--version")
        return DialogRequest::version;
    return DialogRequest::convert;
}

// The list is taken by value, so the erase leaves the caller's arguments as they were. Only one
// "--" goes: from "--", "--", "a" the last two remain as paths.
std::vector<std::string> dialog_paths(std::vector<std::string> arguments) {
    if (!arguments.empty() && arguments.front() == "--")
        arguments.erase(arguments.begin());
    return arguments;
}

// The options described here are matched by hand in dialog_request and dialog_paths, so a change
// to either needs one here.
std::string dialog_usage_text() {
    // Short lines: the Windows box wraps longer ones where it likes.
    return "Usage: yorl-converter [--] [FILE|FOLDER]...\n"
           "Opens the converter dialog: each of its six buttons\n"
           "converts one VARN or KOLT map or scenario into a YORL\n"
           "document written beside it. Files and folders given\n"
           "convert at once as one batch, as when they are dropped\n"
           "on the dialog (a folder with its subfolders' maps and\n"
           "scenarios).\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "  --         the arguments that follow are files and\n"
           "             folders, also one named --help\n"
           "\n"
           "yorl-convert converts on the command line, also without\n"
           "a display.\n";
}

std::string dialog_version_text() {
    return std::string("yorl-converter ") + YORL_VERSION;
}
