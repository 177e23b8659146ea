// The split of a chosen path into its directory and its file name.
#include "dialog/file_chooser.h"

SplitPath split_chosen_path(std::string_view path) {
    const std::size_t separator = path.rfind('/');
    if (separator == std::string_view::npos)
        return SplitPath{std::string(), std::string(path)};
    return SplitPath{std::string(path.substr(0, separator + 1)),
                     std::string(path.substr(separator + 1))};
}
