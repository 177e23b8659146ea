// The window through which the readers take a source's bytes, and the real source files.
#include <algorithm>
#include <cstring>

#include "platform/source_file.h"
#include "platform/std_compat.h"

std::unique_ptr<SourceFile> SystemSourceFiles::open(const std::string& path,
                                                    std::error_code& error) {
    return open_source_file(path, error);
}

SourceWindow::SourceWindow(std::span<const std::uint8_t> bytes)
    : size_(bytes.size()),
      begin_(bytes.data()),
      at_(bytes.data()),
      end_(bytes.data() + bytes.size()),
      end_offset_(bytes.size()) {}

SourceWindow::SourceWindow(SourceFile& source, std::size_t window)
    : source_(&source), size_(source.size()) {
    // No more than the file holds, so that a small file is read whole in one call.
    window_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::size_t>(window, 1), std::max<std::uint64_t>(size_, 1)));
    window_ = make_array_for_overwrite<std::uint8_t>(window_size_);
    begin_ = at_ = end_ = window_.get();
}

void SourceWindow::fill(std::size_t kept) {
    std::uint8_t* base = window_.get();
    const std::uint64_t left = size_ > end_offset_ ? size_ - end_offset_ : 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(window_size_ - kept, left));
    const std::size_t got = wanted == 0 ? 0 : source_->read(base + kept, wanted);
    end_offset_ += got;
    if (got < wanted)
        size_ = end_offset_;
    begin_ = at_ = base;
    end_ = base + kept + got;
}

bool SourceWindow::refill(std::size_t n) {
    if (source_ == nullptr || n > remaining())
        return false;
    const auto kept = static_cast<std::size_t>(end_ - at_);
    if (n > window_size_) {
        // One take larger than the window: a window of exactly that size, which the file's own
        // length allows (n is no more than what remains of it).
        auto larger = make_array_for_overwrite<std::uint8_t>(n);
        std::memcpy(larger.get(), at_, kept);
        window_ = std::move(larger);
        window_size_ = n;
    } else {
        std::memmove(window_.get(), at_, kept);
    }
    fill(kept);
    return static_cast<std::size_t>(end_ - at_) >= n;
}

bool SourceWindow::skip(std::size_t n) {
    if (n <= static_cast<std::size_t>(end_ - at_)) {
        at_ += n;
        return true;
    }
    if (source_ == nullptr || n > remaining())
        return false;
    // The skipped bytes are read and dropped, so that a file which became shorter fails here as
    // a take would.
    std::size_t left = n - static_cast<std::size_t>(end_ - at_);
    at_ = end_;
    while (left > 0) {
        fill(0);
        const auto got = static_cast<std::size_t>(end_ - at_);
        if (got == 0)
            return false;
        const std::size_t used = std::min(got, left);
        at_ += used;
        left -= used;
    }
    return true;
}

std::size_t SourceWindow::read(std::span<std::uint8_t> dest) {
    std::size_t done = 0;
    while (done < dest.size()) {
        if (at_ < end_) {
            const std::size_t n =
                std::min(static_cast<std::size_t>(end_ - at_), dest.size() - done);
            std::memcpy(dest.data() + done, at_, n);
            at_ += n;
            done += n;
            continue;
        }
        if (source_ == nullptr || remaining() == 0)
            break;
        const std::size_t wanted = dest.size() - done;
        if (wanted >= window_size_) {
            // A large read goes straight into its destination.
            const auto asked =
                static_cast<std::size_t>(std::min<std::uint64_t>(wanted, remaining()));
            const std::size_t got = source_->read(dest.data() + done, asked);
            end_offset_ += got;
            if (got < asked)
                size_ = end_offset_;
            begin_ = at_ = end_ = window_.get();
            done += got;
            break;
        }
        fill(0);
    }
    return done;
}

bool SourceWindow::seek(std::uint64_t offset) {
    // A place inside the window needs no call: a small file is read once, however often its
    // parts are looked up.
    const std::uint64_t window_from = end_offset_ - static_cast<std::size_t>(end_ - begin_);
    if (offset >= window_from && offset <= end_offset_) {
        at_ = end_ - static_cast<std::size_t>(end_offset_ - offset);
        return true;
    }
    if (source_ == nullptr)
        return false;
    if (!source_->seek(offset))
        return false;
    end_offset_ = offset;
    begin_ = at_ = end_ = window_.get();
    return true;
}
