/*
 * Finds, reads and writes files, reporting failures through return values and log lines. Both
 * getters read through readWholeFile, and text is written through writeDataToFile. A write goes to
 * a temporary file, is renamed over the target and is then announced if it lies in the writable
 * folder. The shared instance holds the resource root put before bare names and the writable
 * folder, which is chosen and created on first use if none was set.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// An empty folder stays empty instead of becoming "/", so names joined to it remain relative to
// the working directory.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string defaultWritablePath() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/fondelix/";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fondelix/";
    return "/tmp/fondelix/";
}
}  // namespace

bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    // Non-blocking, so a named pipe given as a file cannot hang the open; regular files
    // ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The check uses the open descriptor, not the path, so it describes the very file that will be
    // read. A folder can be opened read-only and is turned away only here.
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        // errno is turned into text before the close, which may overwrite it.
        error = statted ? "not a regular file" : std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The reported size only saves reallocations. The loop below runs until read returns 0, so a
    // size of 0 or a file that grows does no harm.
    if (info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) break;
        // A signal interrupted the call before any data arrived, so the read is tried again.
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        ::close(fd);
        // Drops the part already read, so a failed call leaves out empty.
        out.clear();
        return false;
    }
    ::close(fd);
    return true;
}

namespace {
// A file that is there but cannot be read is worth a line; a missing one is the caller's to report.
bool readLogged(const std::string& path, std::string& out) {
    std::string error;
    if (readWholeFile(path, out, error)) return true;
    std::error_code ec;
    if (fs::exists(path, ec)) log("cannot read \"%s\": %s", path.c_str(), error.c_str());
    return false;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& folder) { resourceRoot_ = withSlash(folder); }

std::string FileUtils::getWritablePath() const {
    // The default is settled on the first request, which is why a const getter has to cast
    // constness away to store it.
    if (writablePath_.empty()) {
        auto* self = const_cast<FileUtils*>(this);
        self->setWritablePath(defaultWritablePath());
    }
    return writablePath_;
}

bool FileUtils::setWritablePath(const std::string& folder) {
    // The path is kept even if the folder cannot be created, so getWritablePath still returns it
    // after a false result.
    writablePath_ = withSlash(folder);
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
    if (ec) {
        log("cannot create writable folder \"%s\": %s", writablePath_.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // Absolute paths bypass the resource root. With root "res/", "a.png" is looked up as
    // "res/a.png" but "/tmp/a.png" stays as it is.
    if (name.front() == '/') return isFileExist(name) ? name : std::string();
    std::string candidate = resourceRoot_ + name;
    return isFileExist(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::error_code ec;
    // Folders and devices count as not existing, and the error_code overload gives false instead
    // of throwing.
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path) const {
    std::string text;
    if (!readLogged(path, text)) return {};
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string text;
    if (!readLogged(path, text)) return {};
    return text;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) {
    // The temporary file sits beside its target, so the rename stays within one folder and
    // replaces the old content in one step.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            log("cannot write \"%s\"", path.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing brings buffered write errors out before the check, while the old target is
        // still untouched. The enclosing scope then closes the stream ahead of the rename.
        out.flush();
        if (!out) {
            log("cannot write \"%s\"", path.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    if (!renameFile(temp, path)) {
        std::remove(temp.c_str());
        return false;
    }
    reportWritten(path);
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeDataToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

bool FileUtils::removeFile(const std::string& path) {
    std::error_code ec;
    // The result is false when there was nothing to remove as well as on an error.
    return fs::remove(path, ec);
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        log("cannot rename \"%s\" to \"%s\": %s", from.c_str(), to.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

void FileUtils::reportWritten(const std::string& path) {
    const std::string root = getWritablePath();
    // Matches the root only at the start of the path: with root "/data/", "/data/saves/a.json" is
    // announced as "saves/a.json". The root's final slash keeps "/database/a.json" from matching.
    if (path.rfind(root, 0) == 0) notify("file", path.substr(root.size()));
}

}  // namespace engine
