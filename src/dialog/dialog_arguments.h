// What the converter dialog's arguments ask for: the usage text, the version, or a batch of the
// files and folders they name.
#pragma once

#include <string>
#include <vector>

/// What the program's arguments ask the dialog for.
enum class DialogRequest { convert, help, version };

/// --help (or -h) and --version as the first argument ask for the usage text and the version;
/// anything else (also no argument) is files and folders to convert. "--" first converts the
/// arguments after it, so that a file named "--help" can be given.
DialogRequest dialog_request(const std::vector<std::string>& arguments);

/// The arguments that name files and folders: all of them, less a first "--".
std::vector<std::string> dialog_paths(std::vector<std::string> arguments);

/// The usage text, ending with a line break.
std::string dialog_usage_text();

/// "yorl-converter 1.0.0", the project's version.
std::string dialog_version_text();
