/*
 * Reads and writes the mailbox files for the GUI side. readState snapshots a file's existence,
 * content and modification time; observe compares each new snapshot with a Watch's base;
 * writeReplace writes a ".tmp" file beside the target and renames it over the target, retrying for
 * about a second.
 */
#include "gui/mailbox.h"

#include "common/file.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

namespace gui {

namespace fs = std::filesystem;

FileState readState(const fs::path& p) {
    FileState st;
    // Time first: if a write lands between the two reads, the content read
    // afterwards is already the new one, never older than the time.
    std::error_code ec;
    st.mtime = fs::last_write_time(p, ec);
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    // A file that cannot be opened counts as missing, and the modification time read above is
    // dropped with the rest.
    if (f == nullptr) return FileState{};
    st.exists = true;
    file::readStream(f, st.content);
    std::fclose(f);
    return st;
}

bool observe(Watch& w, const FileState& now) {
    // seenGone sticks: once the file was seen missing, its reappearance counts as a rewrite even
    // with the same content and time.
    if (!now.exists) w.seenGone = true;
    if (w.seenGone && now.exists && w.base.exists) return true;
    return now.exists != w.base.exists || now.content != w.base.content || now.mtime != w.base.mtime;
}

namespace {

bool writeFile(const fs::path& p, std::string_view content) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // The fclose result is checked too, as buffered data may fail to reach the file only on close.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool writeReplace(const fs::path& target, std::string_view content) {
    fs::path tmp = target;
    tmp += ".tmp";
    if (!writeFile(tmp, content)) return false;
    // Up to 100 attempts 10 ms apart, about one second; after that the temporary file is removed
    // so none is left beside the target.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code ec;
        fs::rename(tmp, target, ec);
        if (!ec) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
}

bool writeInPlace(const fs::path& target, std::string_view content) { return writeFile(target, content); }

long long msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace gui
