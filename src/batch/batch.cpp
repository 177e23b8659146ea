// A batch's plan (the files of folders and the conversion of each), the documents two files
// would both write, and the ordered parallel runner.
#include "batch/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "commands/outcome_text.h"
#include "platform/folder_listing.h"
#include "platform/worker_thread.h"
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

// The extension of the files a command reads.
std::string_view extension_read_by(Conversion command) {
    if (command.format == SourceFormat::kolt)
        return command.reads_scenario_file() ? "kos" : "kol";
    return command.reads_scenario_file() ? "scn" : "map";
}

// Collects the convertible files of one directory, sorted by name, descending when asked: with a
// command, the files it reads, and the others of the four extensions as skipped items. A
// directory that cannot be listed becomes an item with the error's reason instead. The listing
// is the platform's, which on Windows reaches folders below paths longer than MAX_PATH. below
// is the directory's path from the folder argument.
void collect_directory(const std::string& dir, const std::string& below, bool recursive,
                       const std::optional<Conversion>& command, std::vector<BatchItem>& out) {
    std::error_code ec;
    std::vector<FolderEntry> entries = list_folder(dir, ec);
    if (ec) {
        out.push_back({dir, reason_for(ec), true, {}});
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        const std::string path = utf8_of(path_of(dir) / path_of(entry.name));
        if (entry.folder) {
            if (recursive) {
                collect_directory(
                    path,
                    below.empty() ? entry.name : utf8_of(path_of(below) / path_of(entry.name)),
                    true, command, out);
            }
            continue;
        }
        const std::optional<Conversion> own = conversion_for_path(entry.name);
        if (!own)
            continue;
        if (command && (own->format != command->format ||
                        own->reads_scenario_file() != command->reads_scenario_file())) {
            out.push_back({path,
                           "skipped: not a " + std::string(extension_read_by(*command)) + " file",
                           false, below});
        } else {
            out.push_back({path, {}, false, below});
        }
    }
}

// A folder (or a source file) as a key: its real path, or where it does not exist (nothing is
// written there yet) its absolute path without "." and ".." steps; never with a trailing
// separator but for the root; as the system compares names (folded_path).
std::string path_key(const std::string& place) {
    std::error_code ec;
    const fs::path path = path_of(place);
    std::string key = utf8_of(fs::canonical(path, ec));
    if (ec)
        key = utf8_of(fs::absolute(path, ec).lexically_normal());
    const char separator = static_cast<char>(fs::path::preferred_separator);
    if (key.size() > 1 && (key.ends_with('/') || key.back() == separator))
        key.pop_back();
    return folded_path(key);
}

// For each file, its document as a key: its folder's key (path_key), a "/" and its name, as the
// system compares names; empty for an entry without a conversion, which writes nothing. Each
// document lies in the file's output folder (output_folders[i], where there is one and it is
// not empty) or else beside it.
std::vector<std::string> document_keys(const std::vector<std::optional<Conversion>>& conversions,
                                       const std::vector<std::string>& files,
                                       const std::vector<std::string>& output_folders) {
    // Many files share a folder, so each folder as written is resolved once.
    std::unordered_map<std::string, std::string> folder_keys;
    std::vector<std::string> keys(files.size());
    for (std::size_t i = 0; i < files.size() && i < conversions.size(); ++i) {
        if (!conversions[i])
            continue;
        const std::string output = output_path(
            files[i], conversions[i]->output_suffix(),
            i < output_folders.size() ? std::string_view(output_folders[i]) : std::string_view());
        const std::size_t name_at = file_name_at(output);
        const std::string folder = name_at == 0 ? "." : output.substr(0, name_at);
        auto [known, fresh] = folder_keys.try_emplace(folder);
        if (fresh)
            known->second = path_key(folder);
        keys[i] = known->second;
        keys[i] += '/';
        keys[i] += folded_path(output.substr(name_at));
    }
    return keys;
}

}  // namespace

std::vector<BatchItem> expand_arguments(const std::vector<std::string>& arguments, bool recursive,
                                        std::optional<Conversion> command) {
    std::vector<BatchItem> items;
    for (const std::string& argument : arguments) {
        if (is_folder(argument)) {
            const std::size_t before = items.size();
            collect_directory(argument, {}, recursive, command, items);
            if (items.size() == before)
                items.push_back({argument, "no files to convert", false, {}});
        } else {
            items.push_back({argument, {}, false, {}});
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
    plan.items = expand_arguments(arguments, recursive, command);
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

bool nothing_at(const std::string& path) {
    std::error_code ec;
    return fs::status(path_of(path), ec).type() == fs::file_type::not_found;
}

std::vector<std::size_t> same_output_before(
    const std::vector<std::optional<Conversion>>& conversions,
    const std::vector<std::string>& files, const std::vector<std::string>& output_folders) {
    // Documents are grouped by their folder's identity and their name.
    const std::vector<std::string> keys = document_keys(conversions, files, output_folders);
    std::unordered_map<std::string_view, std::size_t> last_writer;
    last_writer.reserve(keys.size());
    std::vector<std::size_t> after(keys.size(), kNoEarlier);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].empty())
            continue;
        const auto [it, first] = last_writer.try_emplace(keys[i], i);
        if (!first) {
            after[i] = it->second;
            it->second = i;
        }
    }
    return after;
}

BatchOutputs plan_outputs(const BatchPlan& plan, const std::string& output_folder) {
    const std::size_t count = plan.items.size();
    BatchOutputs outputs;
    outputs.folders.resize(count);
    outputs.taken_by.assign(count, kNoEarlier);
    const std::vector<std::string> files = plan.paths();
    if (output_folder.empty()) {
        outputs.after = same_output_before(plan.conversions, files);
        return outputs;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& below = plan.items[i].subfolder;
        outputs.folders[i] =
            below.empty() ? output_folder : utf8_of(path_of(output_folder) / path_of(below));
    }
    // Gathered in one folder, two sources' documents may meet where beside they never would:
    // the first file in argument order keeps the document, and another source that would
    // replace it is refused and writes nothing. Only such meetings need the sources' real paths.
    const std::vector<std::string> keys = document_keys(plan.conversions, files, outputs.folders);
    std::vector<std::optional<Conversion>> writing = plan.conversions;
    std::unordered_map<std::string_view, std::size_t> first_writer;
    first_writer.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i].empty())
            continue;
        const auto [it, first] = first_writer.try_emplace(keys[i], i);
        if (!first && path_key(files[it->second]) != path_key(files[i])) {
            outputs.taken_by[i] = it->second;
            writing[i].reset();
        }
    }
    outputs.after = same_output_before(writing, files, outputs.folders);
    return outputs;
}

void run_indexes_in_order(std::size_t count, unsigned jobs,
                          const std::function<bool(std::size_t)>& work,
                          const std::function<void(std::size_t)>& deliver,
                          const std::vector<std::size_t>& after) {
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, jobs), count));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            deliver(i);
        }
        return;
    }

    // Each thread works on the next index not yet taken. Whichever thread finishes the index
    // that is due next delivers it, and every later one already done, while the others go on
    // working; so no thread ever waits for another, and one delivery runs at a time. An index
    // that ran out of memory is left for later (and so is one that would replace its document),
    // and the deliveries stop at it.
    enum : char { kPending, kDone, kAgain };
    std::vector<char> state(count, kPending);
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t due = 0;
    bool delivering = false;
    std::atomic<std::size_t> next{0};

    auto worker = [&](bool started) {
        // A started thread whose allocator finds no memory for it leaves every index to the
        // others before it takes one (its first allocation is the one that fails then).
        if (started) {
            try {
                ::operator delete(::operator new(1));
            } catch (const std::bad_alloc&) {
                return;
            }
        }
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            bool again = false;
            if (i < after.size() && after[i] < i) {
                // The earlier index was taken before this one and waits for nothing later, so
                // this wait ends.
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return state[after[i]] != kPending; });
                again = state[after[i]] == kAgain;
            }
            if (!again)
                again = work(i);
            std::unique_lock lock(mutex);
            state[i] = again ? kAgain : kDone;
            finished.notify_all();
            if (delivering)
                continue;
            delivering = true;
            while (due < count && state[due] == kDone) {
                const std::size_t k = due;
                lock.unlock();
                deliver(k);
                lock.lock();
                ++due;
            }
            delivering = false;
        }
    };

    // A thread that cannot be started (no memory for its stack, the system's limit of threads)
    // leaves its indexes to those that run: the calling thread takes indexes until none is left.
    {
        // Their stacks are given back as they are joined, for what runs alone afterwards.
        std::vector<std::unique_ptr<WorkerThread>> pool;
        try {
            pool.reserve(threads - 1);
            for (unsigned t = 1; t < threads; ++t)
                pool.push_back(std::make_unique<WorkerThread>([&worker] { worker(true); }));
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        worker(false);
    }
    // Every thread is done: what ran out of memory beside the others runs again alone, and the
    // rest is delivered in order.
    for (; due < count; ++due) {
        if (state[due] == kAgain)
            work(due);
        deliver(due);
    }
}
