// Where the VARN reader's messages go: consistency warnings and the scenario load error. The
// dialog shows them as modal boxes, the command-line tool prints them, tests record them.
#pragma once

#include <string>
#include <string_view>

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    /// A failed consistency check: the check's text, the source name "VARNMapStuff" and the
    /// check's line number. The load goes on after it.
    virtual void warning(std::string_view check, std::string_view file, int line) = 0;
    /// A scenario file that failed to load: caption "File Error!" and the message text.
    virtual void load_error(std::string_view caption, std::string_view text) = 0;
};

/// The text a consistency warning is shown with: "Assertion Failed:\n%s\nFile %s, line %d".
std::string assertion_text(std::string_view check, std::string_view file, int line);
