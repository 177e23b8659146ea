// What every realisation of the converter dialog does the same way.
#include "dialog/dialog_core.h"

#include <cstdint>
#include <system_error>

#include "commands/convert.h"
#include "commands/outcome_text.h"

void DialogCore::start() {
    directory_text_.clear();
    file_name_text_.clear();
    view_.show_report(kGreeting);
}

DialogCore::~DialogCore() {
    abandon_batch();
}

void DialogCore::command(int id) {
    if (converting_)
        return;
    if (batch_) {
        if (id == ID_CANCEL) {
            batch_->stop();
            show_batch_progress();
        }
        return;
    }
    if (id == ID_CANCEL) {
        view_.end_dialog(0);
        return;
    }
    if (const DialogCommand* entry = dialog_command(id))
        run_command(*entry);
}

void DialogCore::run_command(const DialogCommand& entry) {
    // The directory stays, so the file dialog opens where the last choice was made. A press made
    // while a file dialog is open reaches the chooser, which refuses it.
    file_name_text_.clear();
    choosing_ = true;
    const int chosen = chooser_.choose_source_file(directory_text_, file_name_text_, entry.filter,
                                                   entry.default_extension, entry.title);
    choosing_ = false;
    if (chosen == 0)
        return;

    // The KOLT buttons show the chosen file's name alone; the VARN buttons leave the caption.
    if (entry.caption_shows_file)
        view_.show_caption(file_name_text_);
    // The chooser hands the directory (with its separator) and the name apart; the conversion
    // takes the one path they make.
    converting_ = true;
    const ConversionOutcome outcome =
        commands_.convert(entry.conversion, directory_text_ + file_name_text_, report_text_);
    converting_ = false;
    // The report text itself stays the conversion's; the box adds the lines that say why it
    // failed and what the reader found.
    view_.show_report(report_box_text(report_text_.str(), outcome, entry.conversion));
}

bool DialogCore::start_batch(std::vector<std::string> dropped) {
    if (busy() || dropped.empty())
        return false;
    batch_ = std::make_unique<DialogBatch>(std::move(dropped));
    batch_->convert = batch_convert;
    no_worker_.clear();
    view_.enable_commands(false);
    shown_progress_.clear();
    show_batch_progress();
    view_.set_batch_timer(true);
    try {
        worker_ = start_thread([this] {
            batch_->run();
            // The dialog shows the lines at once, not at its next tick.
            view_.wake_batch();
        });
    } catch (const std::system_error& error) {
        // The batch converts on the window's thread, a file per tick, so that the window keeps
        // answering between its files.
        no_worker_ = error.what();
        view_.wake_batch();
    }
    return true;
}

bool DialogCore::show_batch_progress() {
    std::string progress = batch_->progress_text();
    if (progress != shown_progress_) {
        shown_progress_ = std::move(progress);
        view_.show_report(shown_progress_);
    }
    return batch_->finished();
}

bool DialogCore::batch_tick() {
    // A tick or a wake queued before the batch ended may still come.
    if (!batch_)
        return false;
    if (!worker_.joinable() && batch_->step()) {
        show_batch_progress();
        // The next file after the window's waiting messages.
        view_.wake_batch();
        return false;
    }
    if (!show_batch_progress())
        return false;
    view_.set_batch_timer(false);
    if (worker_.joinable())
        worker_.join();
    view_.show_caption(batch_->caption());
    std::string report = batch_->report();
    if (!no_worker_.empty())
        report += "\nConverted on the dialog's own thread: no thread could be started (" +
                  no_worker_ + ").";
    view_.show_report(report);
    batch_.reset();
    view_.enable_commands(true);
    return true;
}

void DialogCore::abandon_batch() {
    if (!batch_)
        return;
    batch_->stop();
    if (worker_.joinable())
        worker_.join();
}

namespace {

// The length of the UTF-8 sequence at the start of bytes, or 0 when none starts there: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below U+0800
        if (lead == 0xED)
            high = 0x9F;  // the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong below U+10000
        if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace

std::string display_utf8(std::string_view bytes) {
    if (is_utf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

std::string report_box_text(std::string_view report, const ConversionOutcome& outcome,
                            Conversion conversion) {
    std::string text(report);
    // A line starts after the report's own last line break, or after one of its own.
    const auto add_line = [&text](std::string_view line) {
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += line;
    };
    const OutcomeWords words = outcome_words(conversion, outcome);
    if (!words.reason.empty())
        add_line(words.reason);
    if (!words.mask_note.empty())
        add_line(words.mask_note);
    if (!words.warnings.empty()) {
        std::string line = words.warnings;
        if (!words.repaired_note.empty())
            line += ": " + words.repaired_note;
        add_line(line);
    }
    return text;
}
