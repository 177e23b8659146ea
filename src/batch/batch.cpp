// Mask parsing, directory expansion, one conversion, and the ordered parallel runner.
#include "batch/batch.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "commands/convert.h"
#include "commands/outcome_text.h"
#include "picture/png_file.h"
#include "platform/folder_listing.h"
#include "platform/std_compat.h"
#include "writer/output_file.h"

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 std::strings in the program. A path made from char8_t takes them as UTF-8 on
// every system (a narrow one would be read in the ANSI code page on Windows), and u8string()
// gives them back so; on POSIX systems both keep the bytes as they are.
fs::path path_of(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Collects the convertible files of one directory, sorted by name, descending when asked. A
// directory that cannot be listed becomes an item with the error's reason instead. The listing
// is the platform's, which on Windows reaches folders below paths longer than MAX_PATH.
void collect_directory(const std::string& dir, bool recursive, std::vector<BatchItem>& out) {
    std::error_code ec;
    std::vector<FolderEntry> entries = list_folder(dir, ec);
    if (ec) {
        out.push_back({dir, reason_for(ec), true});
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        const std::string path = utf8_of(path_of(dir) / path_of(entry.name));
        if (entry.folder) {
            if (recursive)
                collect_directory(path, true, out);
        } else if (conversion_for_path(entry.name)) {
            out.push_back({path, {}, false});
        }
    }
}

// The folder of a document as a key: its real path, or where it does not exist (nothing is
// written there) its absolute path without "." and ".." steps; never with a trailing separator
// but for the root.
std::string folder_key(const std::string& folder) {
    std::error_code ec;
    const fs::path path = path_of(folder);
    std::string key = utf8_of(fs::canonical(path, ec));
    if (ec)
        key = utf8_of(fs::absolute(path, ec).lexically_normal());
    const char separator = static_cast<char>(fs::path::preferred_separator);
    if (key.size() > 1 && (key.ends_with('/') || key.back() == separator))
        key.pop_back();
    return key;
}

// Keeps the VARN reader's messages as the texts the dialog would show, one after another in one
// text, each followed by a line feed: the tool writes a file's messages with one write.
// When quiet, the warnings are left out (they are counted all the same).
class CollectingSink : public MessageSink {
  public:
    CollectingSink(std::string& messages, bool quiet) : messages_(messages), quiet_(quiet) {}
    void warning(std::string_view check, std::string_view file, int line) override {
        if (quiet_)
            return;
        messages_ += assertion_text(check, file, line);
        messages_ += '\n';
    }
    void load_error(std::string_view, std::string_view text) override {
        messages_ += text;
        messages_ += '\n';
    }

  private:
    std::string& messages_;
    bool quiet_;
};

}  // namespace

std::string path_for_terminal(std::string_view path) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(path.size());
    const auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && i + 1 < path.size() &&
                   static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(path[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a terminal takes some of them for the start of a command.
            escape(byte);
            escape(static_cast<unsigned char>(path[++i]));
        } else {
            shown += path[i];
        }
    }
    return shown;
}

std::optional<std::uint8_t> parse_scramble_mask(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 127) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::vector<BatchItem> expand_arguments(const std::vector<std::string>& arguments, bool recursive) {
    std::vector<BatchItem> items;
    for (const std::string& argument : arguments) {
        if (is_folder(argument)) {
            const std::size_t before = items.size();
            collect_directory(argument, recursive, items);
            if (items.size() == before)
                items.push_back({argument, "no files to convert", false});
        } else {
            items.push_back({argument, {}, false});
        }
    }
    return items;
}

std::vector<std::string> BatchPlan::paths() const {
    std::vector<std::string> paths;
    paths.reserve(items.size());
    for (const BatchItem& item : items)
        paths.push_back(item.path);
    return paths;
}

BatchPlan plan_batch(const std::vector<std::string>& arguments, bool recursive,
                     std::optional<Conversion> command) {
    BatchPlan plan;
    plan.items = expand_arguments(arguments, recursive);
    plan.conversions.reserve(plan.items.size());
    bool any_file = false;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        BatchItem& item = plan.items[i];
        if (!item.is_file()) {
            plan.conversions.emplace_back();
            continue;
        }
        any_file = true;
        ++plan.files;
        const auto conversion = command ? command : conversion_for_path(item.path);
        if (!conversion && nothing_at(item.path)) {
            // Whatever its name, a file that is not there fails as one.
            item.problem = "no such file";
            item.error = true;
        } else if (!conversion && !plan.first_unknown) {
            plan.first_unknown = i;
        }
        plan.conversions.push_back(item.is_file() ? conversion : std::nullopt);
        if (plan.conversions.back())
            ++plan.converting;
    }
    // A folder with nothing to convert is only a note while other files convert; when the
    // arguments give no file at all, the run has failed.
    if (!any_file) {
        for (BatchItem& item : plan.items)
            item.error = true;
    }
    return plan;
}

namespace {

// convert_one, where running out of memory throws.
ConversionResult convert_one_file(Conversion conversion, const std::string& path,
                                  std::optional<std::uint8_t> scramble_mask, bool quiet,
                                  const PictureRequest& picture) {
    ConversionResult result;
    ReportText report;
    CollectingSink sink(result.messages, quiet);
    ConvertOptions options;
    options.scramble_mask = scramble_mask;
    options.command_names = CommandNames::options;
    if (picture.wanted) {
        options.after_document = [&picture](Conversion done, const YORLData& model,
                                            const std::string& document, std::string& why) {
            SystemFileOps file_ops;
            return write_document_picture(done.writes_scenario_document(), model, document,
                                          picture.fit, file_ops, why);
        };
    }
    const ConversionOutcome outcome = convert(conversion, path, report, sink, options);
    result.failed = outcome.status != ConversionStatus::converted;
    result.repaired = !result.failed && outcome.warnings > 0;
    result.report = report.str();
    const OutcomeWords words = outcome_words(conversion, outcome);
    const std::string named = "yorl-convert: " + path_for_terminal(path) + ": ";
    // The warnings name no file: this line says whose they were.
    if (!words.warnings.empty())
        result.messages += named + words.warnings + "\n";
    if (!words.mask_note.empty())
        result.messages += named + words.mask_note + "\n";
    if (words.failed) {
        result.messages +=
            "yorl-convert: " + path_for_terminal(failure_path(conversion, path, outcome)) + ": " +
            words.reason + "\n";
    }
    return result;
}

}  // namespace

ConversionResult convert_one(Conversion conversion, const std::string& path,
                             std::optional<std::uint8_t> scramble_mask, bool quiet,
                             const PictureRequest& picture) {
    // The line of a file that ran out of memory is made before the conversion needs any, so
    // that it can be given when there is none left (the conversion's memory is given back by
    // then, but not necessarily all of what the result's texts had taken).
    std::string out_of_memory = "yorl-convert: " + path_for_terminal(path) + ": out of memory\n";
    try {
        return convert_one_file(conversion, path, scramble_mask, quiet, picture);
    } catch (const std::bad_alloc&) {
        ConversionResult result;
        result.failed = true;
        result.messages = std::move(out_of_memory);
        return result;
    }
}

ConversionResult folder_result(const BatchItem& item) {
    ConversionResult result;
    result.failed = item.error;
    result.skipped = !item.error;
    result.messages = "yorl-convert: " + path_for_terminal(item.path) + ": " + item.problem + "\n";
    return result;
}

bool nothing_at(const std::string& path) {
    std::error_code ec;
    return fs::status(path_of(path), ec).type() == fs::file_type::not_found;
}

std::string report_output(std::string_view report, const std::string& path, bool named,
                          bool first) {
    std::string out;
    if (named) {
        if (!first)
            out += kOutputLineBreak;
        out += "==> " + path_for_terminal(path) + " <==";
        out += kOutputLineBreak;
    }
    out += with_line_breaks(report, kOutputLineBreak);
    out += kOutputLineBreak;
    return out;
}

std::vector<std::size_t> same_output_before(
    const std::vector<std::optional<Conversion>>& conversions,
    const std::vector<std::string>& files) {
    // Documents are grouped by their folder's identity and their name. Many files share a
    // folder, so each folder as written is resolved once.
    std::unordered_map<std::string, std::string> folder_keys;
    std::unordered_map<std::string, std::size_t> last_writer;
    last_writer.reserve(files.size());
    std::vector<std::size_t> after(files.size(), kNoEarlier);
    for (std::size_t i = 0; i < files.size() && i < conversions.size(); ++i) {
        if (!conversions[i])
            continue;
        const std::string output = output_path(files[i], conversions[i]->output_suffix());
        const std::size_t name_at = file_name_at(output);
        const std::string folder = name_at == 0 ? "." : output.substr(0, name_at);
        auto [known, fresh] = folder_keys.try_emplace(folder);
        if (fresh)
            known->second = folder_key(folder);
        std::string key = known->second;
        key += '/';
        key.append(output, name_at);
        const auto [it, first] = last_writer.try_emplace(std::move(key), i);
        if (!first) {
            after[i] = it->second;
            it->second = i;
        }
    }
    return after;
}

void run_in_order(std::size_t count, unsigned jobs,
                  const std::function<ConversionResult(std::size_t)>& convert,
                  const std::function<void(std::size_t, ConversionResult&)>& deliver,
                  const std::vector<std::size_t>& after) {
    // convert says why a file failed for want of memory; where even that takes more than there
    // is, the file has failed with no text, and deliver says why.
    const auto convert_or_fail = [&convert](std::size_t i) {
        try {
            return convert(i);
        } catch (const std::bad_alloc&) {
            return ConversionResult{};
        }
    };
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, jobs), count));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            ConversionResult r = convert_or_fail(i);
            deliver(i, r);
        }
        return;
    }

    // Each thread converts the next file not yet taken. Whichever thread finishes the result
    // that is due next delivers it, and every later one already done, while the others go on
    // converting; so no thread ever waits for another, and one delivery runs at a time.
    std::vector<ConversionResult> results(count);
    std::vector<char> done(count, 0);
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t due = 0;
    bool delivering = false;
    std::atomic<std::size_t> next{0};

    auto worker = [&](bool started) {
        // A started thread whose allocator finds no memory for it leaves every file to the
        // others before it takes one (its first allocation is the one that fails then).
        if (started) {
            try {
                ::operator delete(::operator new(1));
            } catch (const std::bad_alloc&) {
                return;
            }
        }
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            if (i < after.size() && after[i] < i) {
                // The earlier file was taken before this one and waits for nothing later, so
                // this wait ends.
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return done[after[i]] != 0; });
            }
            ConversionResult r = convert_or_fail(i);
            std::unique_lock lock(mutex);
            results[i] = std::move(r);
            done[i] = 1;
            finished.notify_all();
            if (delivering)
                continue;
            delivering = true;
            while (due < count && done[due]) {
                const std::size_t k = due;
                ConversionResult ready = std::move(results[k]);
                lock.unlock();
                deliver(k, ready);
                lock.lock();
                ++due;
            }
            delivering = false;
        }
    };

    // A thread that cannot be started (no memory for its stack, the system's limit of threads)
    // leaves its files to those that run: the calling thread takes files until none is left.
    std::vector<JoiningThread> pool;
    try {
        pool.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(worker, true);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    worker(false);
}
