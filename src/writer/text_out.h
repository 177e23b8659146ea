// The documents' output layer: a large buffer in front of a byte sink that stores every line
// feed as carriage return and line feed and remembers the first write error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Where buffered bytes go. write returns false when the bytes could not all be stored.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
};

/// A sink that collects the bytes in memory (tests, fuzzing, benchmarks).
class StringSink : public ByteSink {
  public:
    bool write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        return true;
    }
    std::string bytes;
};

/// Text-mode output: every "\n" written is stored as "\r\n", as the documents require on every
/// platform. Writers never check for errors; the command asks flush() whether every write worked.
class TextOut {
  public:
    // The size of the writes handed to the sink: large, like the file system's own transfers.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    explicit TextOut(ByteSink& sink);
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    /// Writes text, translating each line feed.
    void put(std::string_view text);
    /// Writes text that is known to hold no line feed. The documents are made of many short
    /// pieces, so the common case (the piece fits in the buffer) is inline.
    void put_raw(std::string_view text) {
        if (text.size() > kBufferSize - used_) {
            put_raw_in_parts(text);
            return;
        }
        std::copy_n(text.data(), text.size(), buffer_.get() + used_);
        used_ += text.size();
    }
    /// Writes bytes as they are, line feeds included: the bytes of a binary file.
    void put_bytes(std::string_view bytes) { put_raw_in_parts(bytes); }
    void put_char(char c) {
        if (c == '\n') {
            put_raw("\r\n");
            return;
        }
        *reserve(1) = c;
        ++used_;
    }
    void put_int(std::int64_t value);
    /// "T" for non-zero, "F" for zero.
    void put_flag(bool flag) { put_char(flag ? 'T' : 'F'); }

    /// Marks the output as failed (a binary file whose encoder failed): flush() returns false.
    void fail() { failed_ = true; }
    /// Hands every buffered byte to the sink. Returns false when any write failed.
    bool flush();

  private:
    static constexpr std::size_t kNumberRoom = 20;  // any 64-bit number with its sign

    void drain();
    void put_raw_in_parts(std::string_view text);
    char* reserve(std::size_t n) {
        if (kBufferSize - used_ < n)
            drain();
        return buffer_.get() + used_;
    }

    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;  // kBufferSize bytes, each written before it is read
    std::size_t used_ = 0;
    bool failed_ = false;
};
