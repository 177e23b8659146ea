// Stand-ins for the dialog's file chooser and conversions, recording how they were called, and
// helpers that act on a file dialog while it is open.
#pragma once

#include <QFileDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/converter_commands.h"
#include "shell/converter_dialog.h"
#include "shell/file_chooser.h"

namespace shell_test {

/// One call of choose_source_file as the chooser received it.
struct ChooserCall {
    std::string directory;
    std::string file_name;
    std::string description;
    std::string pattern;
    std::string default_extension;
    std::string title;
};

/// Answers each choice with the next scripted path (split as the file dialog would), or cancels
/// when the answer is empty or no answer is left.
class ScriptedChooser : public FileChooser {
  public:
    std::deque<std::optional<std::string>> answers;
    std::vector<ChooserCall> calls;

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;
};

/// Passes each choice on to another chooser and records the calls and their results.
class SpyChooser : public FileChooser {
  public:
    explicit SpyChooser(FileChooser& inner) : inner_(inner) {}
    struct Result {
        int value = 0;
        bool during_another = false;  // made while an earlier call had not returned yet
    };
    std::vector<Result> results;

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;

  private:
    FileChooser& inner_;
    int open_calls_ = 0;
};

/// One conversion as the commands received it.
struct CommandCall {
    Conversion conversion;
    std::string path;
};

/// Records every conversion, replaces the report with a fixed text and returns a fixed outcome.
class RecordingCommands : public ConverterCommands {
  public:
    std::string report = "converted\r\n";
    ConversionOutcome outcome{ConversionStatus::converted, {}, {}, 0};
    std::vector<CommandCall> calls;

    ConversionOutcome convert(Conversion conversion, const std::string& path,
                              ReportText& out) override;
};

/// The visible dialogs that wanted accepts.
std::vector<QDialog*> open_dialogs_where(const std::function<bool(QDialog&)>& wanted);

/// Runs action on the first dialog that wanted accepts as soon as one is open; such a dialog
/// that is still open after it is rejected, so that a failing test cannot hang. Call before the
/// code that opens it.
void when_dialog_opens(std::function<bool(QDialog&)> wanted, std::function<void(QDialog&)> action);

/// The visible dialogs of type T.
template <class T>
std::vector<T*> open_dialogs() {
    std::vector<T*> found;
    for (QDialog* dialog :
         open_dialogs_where([](QDialog& d) { return qobject_cast<T*>(&d) != nullptr; })) {
        found.push_back(qobject_cast<T*>(dialog));
    }
    return found;
}

/// when_dialog_opens for the first dialog of type T.
template <class T>
void when_opens(std::function<void(T&)> action) {
    when_dialog_opens([](QDialog& d) { return qobject_cast<T*>(&d) != nullptr; },
                      [action = std::move(action)](QDialog& d) { action(*qobject_cast<T*>(&d)); });
}

inline std::vector<QFileDialog*> open_file_dialogs() {
    return open_dialogs<QFileDialog>();
}
inline void when_file_dialog_opens(std::function<void(QFileDialog&)> action) {
    when_opens<QFileDialog>(std::move(action));
}

/// Presses the file dialog's accepting button.
void accept(QFileDialog& dialog);

/// Chooses path in an open file dialog as a user would, by typing it and accepting.
void choose_in(QFileDialog& dialog, const QString& path);

}  // namespace shell_test
