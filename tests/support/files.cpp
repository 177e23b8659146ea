// Temporary directories and whole-file reads and writes for tests.
#include "support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_support {

fs::path path_of(const std::string& utf8) {
    // The bytes are taken over unchanged; the char8_t type is what tells the path that they are
    // UTF-8.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string joined(const std::string& folder, std::string_view name) {
    // The / operator adds a separator only where folder lacks one, and a name that is itself
    // absolute would replace folder.
    return utf8_of(path_of(folder) / path_of(std::string(name)));
}

TempDir::TempDir() {
    // A name with six random letters or digits, as mkdtemp makes it, tried until one is new.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // Both bounds are included. The array holds 36 characters and the closing null, so sizeof is
    // 37 and the last index 35; a bound one higher could put a null into the name.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "yorl-test-";
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(random)];
        const fs::path dir = base / name;
        // Returns false when the directory already exists, so a name is taken only if this very
        // call made it, and two test processes never share one. Other errors throw.
        if (fs::create_directory(dir)) {
            // Only the owner may look inside, as with mkdtemp.
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
            // The closing slash lets file() simply append a name.
            path_ = utf8_of(dir) + "/";
            return;
        }
    }
    throw std::runtime_error("no new temporary directory in " + utf8_of(base));
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors; an exception leaving
    // a destructor would end the test program.
    fs::remove_all(path_of(path_), ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_of(path_))) {
        names.push_back(utf8_of(entry.path().filename()));
    }
    // Directory iteration has no fixed order, so sorting lets tests compare with a plain list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    // Binary mode keeps "\r\n" as it is on Windows, where text mode would change it and spoil byte
    // comparisons.
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path_of(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    // An error while looking, such as a folder that may not be read, counts as not there.
    return fs::exists(path_of(path), ignored);
}

}  // namespace test_support
