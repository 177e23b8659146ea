// What every front end's batch shares: which files a list of files and folders stands for and
// the conversion each is given, the documents two sources would both write, the runner that
// keeps results in index order whatever their type, and the count of how the items ended. The
// words a front end shows for a file are its own (the tool's lines are in src/cli, the dialogs'
// in src/dialog).
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/conversion.h"

/// One item of a batch: a file to convert, or a folder that gives none, with why.
struct BatchItem {
    std::string path;
    /// Empty for a file to convert; else why the folder gives no file ("permission denied",
    /// "no files to convert").
    std::string problem;
    /// Whether the problem is an error (a folder that cannot be listed is; one with nothing to
    /// convert is not).
    bool error = false;
    /// For a file found below a folder argument, the folders between the two, joined as the
    /// system joins them ("deeper/deepest"); empty for the folder's own files and for a file
    /// argument. An output folder mirrors them.
    std::string subfolder;

    bool is_file() const { return problem.empty(); }
    friend bool operator==(const BatchItem&, const BatchItem&) = default;
};

/// How the items of a batch ended, each counted once: converted (without warnings), converted
/// with warnings repaired, failed, skipped (not a file to convert), or not reached because the
/// batch was stopped. Each front end words the summary of the counts its own way.
struct BatchCounts {
    std::size_t converted = 0;
    std::size_t with_warnings = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t not_reached = 0;

    /// How many items were counted.
    std::size_t items() const { return converted + with_warnings + failed + skipped + not_reached; }
    friend bool operator==(const BatchCounts&, const BatchCounts&) = default;
};

/// The items of a batch, in argument order: a file stands for itself, a directory for its files
/// with one of the four extensions, sorted by name (descending into subdirectories when
/// recursive, each directory's entries sorted by name). A directory that cannot be listed is an
/// item with the error's reason; a directory argument without a file to convert is an item that
/// says so. With a command, a directory stands for the files that command reads (kol for
/// kolt-map, kos for the KOLT scenario's commands, map for varn-map, scn for the VARN
/// scenario's); its files of the other three extensions are items skipped with a note
/// ("skipped: not a scn file"), not errors.
std::vector<BatchItem> expand_arguments(const std::vector<std::string>& arguments, bool recursive,
                                        std::optional<Conversion> command = std::nullopt);

/// The items of a batch with what each of them is converted with.
struct BatchPlan {
    std::vector<BatchItem> items;
    /// For each item, its conversion; none for an item that is not a file to convert, for a file
    /// that is not there ("no such file") and for a file whose extension names no conversion.
    std::vector<std::optional<Conversion>> conversions;
    /// The first file whose extension names no conversion (its index), or none.
    std::optional<std::size_t> first_unknown;
    /// How many items are files with a conversion.
    std::size_t converting = 0;
    /// How many items are files (the others are folders that give none).
    std::size_t files = 0;

    std::vector<std::string> paths() const;
};

/// expand_arguments (with the command, for the files of folders), then each file's conversion:
/// the command given, or else the one its extension names. A file whose extension names none and
/// that is not there is "no such file", an error; one that is there is left without a conversion
/// (the tool refuses the run, the dialog skips the file). When the arguments give no file at all,
/// every folder's problem is an error.
BatchPlan plan_batch(const std::vector<std::string>& arguments, bool recursive,
                     std::optional<Conversion> command = std::nullopt);

/// Whether nothing is found at path (a link that leads nowhere neither): such a file is "no
/// such file" whatever its extension.
bool nothing_at(const std::string& path);

/// No earlier index.
inline constexpr std::size_t kNoEarlier = static_cast<std::size_t>(-1);

/// For each file, the nearest earlier file in the list whose conversion writes the same document
/// (the same file given twice, a.kol beside a.map, or a file reached through a link to its
/// folder), or kNoEarlier; an entry without a conversion writes nothing. Each document lies
/// beside its file, or in output_folders[i] where that is given and not empty. Documents are the
/// same when their names are and their folders are one folder: folders are compared by their
/// real paths, with every link, "." and ".." resolved (a folder that does not exist, by its
/// absolute path without "." and ".." steps), and names as the system compares them (on
/// Windows, whatever their letter case).
std::vector<std::size_t> same_output_before(
    const std::vector<std::optional<Conversion>>& conversions,
    const std::vector<std::string>& files, const std::vector<std::string>& output_folders = {});

/// Where a batch writes its documents, and what follows from that for its files.
struct BatchOutputs {
    /// For each item, the folder its document goes into: empty for the folder of its source, or
    /// below the output folder the one that mirrors where the file lies below its folder
    /// argument (the output folder itself for a file argument and a folder's own files).
    std::vector<std::string> folders;
    /// For each item, the earlier file of another source that writes the same document under
    /// the output folder, or kNoEarlier. That earlier file keeps the document: this one is not
    /// converted. Never set when writing beside the sources, where the later document replaces
    /// the earlier one.
    std::vector<std::size_t> taken_by;
    /// For each item, the nearest earlier file whose conversion writes the same document, and
    /// that therefore converts first (same_output_before, leaving out the files taken_by sets).
    std::vector<std::size_t> after;
};

/// The outputs of a plan: beside each source when output_folder is empty, else under it. Sources
/// are the same file when their real paths are (a file given twice, or through a link): such a
/// file converts again, after the earlier one, as beside.
BatchOutputs plan_outputs(const BatchPlan& plan, const std::string& output_folder);

/// The scheduling beneath run_in_order, on indexes alone: work(i) for every index 0 .. count - 1
/// on up to jobs threads (the calling thread one of them), and deliver(i) in index order as soon
/// as work(i) and every earlier one are done, never two deliveries at once; work(i) for an index
/// with after[i] not kNoEarlier starts only once work(after[i]) is done. Neither may throw. A
/// thread that cannot be started, or that finds no memory before its first index, leaves the
/// indexes to the others. work(i) returns true when index i ran out of memory while others ran
/// beside it: once every thread is done, such an index is worked again, alone on the calling
/// thread (its return then ignored), and so is every index that waits on it through after, in
/// index order; deliveries wait for it. With one job, work runs once for each index.
void run_indexes_in_order(std::size_t count, unsigned jobs,
                          const std::function<bool(std::size_t)>& work,
                          const std::function<void(std::size_t)>& deliver,
                          const std::vector<std::size_t>& after = {});

/// The rule of run_in_order for a result that ran out of memory: none does, but for an index
/// whose convert threw std::bad_alloc.
struct NoResultRanOut {
    template <typename Result>
    bool operator()(const Result&) const {
        return false;
    }
};

/// Runs convert(i) for every index 0 .. count - 1 on up to jobs threads and hands each result to
/// deliver(i, result&) in index order, as soon as it and every earlier one are done. The calling
/// thread is one of the jobs; deliver may run on any of them, but never two deliveries at once.
/// An index i with after[i] not kNoEarlier starts converting only once index after[i] is done,
/// so that a later file's document replaces an earlier one's, as one job at a time would leave
/// it; after may be empty, for no such order. An index whose convert throws std::bad_alloc is
/// delivered as out_of_memory(i) makes it: the caller's failed result, which should need no
/// memory. A thread that cannot be started, or that finds no memory before its first file,
/// leaves the files to the others. With several jobs, an index whose conversion ran out of
/// memory (its convert threw std::bad_alloc, or ran_out(result) is true) while others converted
/// beside it is converted again once all the others are done, alone, so that a batch converts at
/// least what one job converts; the results after it wait for it, to be delivered in order.
template <typename Convert, typename OutOfMemory, typename Deliver,
          typename RanOut = NoResultRanOut>
void run_in_order(std::size_t count, unsigned jobs, const Convert& convert,
                  const OutOfMemory& out_of_memory, const Deliver& deliver,
                  const std::vector<std::size_t>& after = {}, const RanOut& ran_out = {}) {
    using Result = std::invoke_result_t<const Convert&, std::size_t>;
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<Result> result;
            try {
                result.emplace(convert(i));
            } catch (const std::bad_alloc&) {
                result.emplace(out_of_memory(i));
            }
            deliver(i, *result);
        }
        return;
    }
    // Each result waits in its slot from the end of its conversion to its delivery; the runner
    // orders the two, so a slot is never touched by two threads at once.
    std::vector<std::optional<Result>> results(count);
    run_indexes_in_order(
        count, jobs,
        [&](std::size_t i) {
            // A conversion tried again gives back what its first try kept first.
            results[i].reset();
            try {
                results[i].emplace(convert(i));
            } catch (const std::bad_alloc&) {
                results[i].emplace(out_of_memory(i));
                return true;
            }
            return static_cast<bool>(ran_out(*results[i]));
        },
        [&](std::size_t i) {
            Result ready = std::move(*results[i]);
            results[i].reset();
            deliver(i, ready);
        },
        after);
}
