// The windowed cursor's slow paths: refilling its window from the source, and long skips.
#include "kolt/kolt_cursor.h"

#include <algorithm>
#include <cstring>

KoltCursor::KoltCursor(KoltSource& source, std::uint64_t total, std::size_t window)
    : source_(&source), unread_(total) {
    window_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(window, 1), total));
    window_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(window_size_, 1));
    at_ = end_ = window_.get();
}

void KoltCursor::fill(std::size_t kept) {
    std::uint8_t* base = window_.get();
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(window_size_ - kept, unread_));
    const std::size_t got = source_->read(base + kept, wanted);
    // A source that ends early (the file became shorter while it was read) has nothing more.
    unread_ = got < wanted ? 0 : unread_ - got;
    at_ = base;
    end_ = base + kept + got;
}

bool KoltCursor::refill(std::size_t n) {
    if (source_ == nullptr || n > remaining())
        return false;
    const auto kept = static_cast<std::size_t>(end_ - at_);
    if (n > window_size_) {
        // One take larger than the window: a window of exactly that size, which the file's own
        // bytes justify (n is no more than what remains of it).
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        std::memcpy(larger.get(), at_, kept);
        window_ = std::move(larger);
        window_size_ = n;
    } else {
        std::memmove(window_.get(), at_, kept);
    }
    fill(kept);
    return static_cast<std::size_t>(end_ - at_) >= n;
}

bool KoltCursor::skip_beyond_window(std::size_t n) {
    if (source_ == nullptr || n > remaining())
        return false;
    std::size_t left = n - static_cast<std::size_t>(end_ - at_);
    at_ = end_;
    // The skipped bytes are read and dropped: a source only reads forward.
    while (left > 0) {
        fill(0);
        const std::size_t got = static_cast<std::size_t>(end_ - at_);
        if (got == 0)
            return false;
        const std::size_t used = std::min(got, left);
        at_ += used;
        left -= used;
    }
    return true;
}
