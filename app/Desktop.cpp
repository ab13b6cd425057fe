/*
 * Finds the user's pictures folder, copies an image into it under a free name, looks programs up
 * on $PATH and starts them detached. The functions share no state and report failure by an empty
 * string or false. spawnDetached() does not search $PATH itself, so a bare program name has to go
 * through findOnPath() first.
 */
#include "app/Desktop.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fondelix {

namespace fs = std::filesystem;

namespace {

std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs.
std::string fromUserDirs() {
    std::string config;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        config = x;
    else if (!home().empty())
        config = home() + "/.config";
    else
        return {};
    // A missing file needs no check: the first getline fails and the function returns "".
    std::ifstream in(config + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: "$HOME/Photos" becomes the home folder plus "/Photos".
        // A value that is still not an absolute path is passed over and the reading goes on.
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

}  // namespace

std::string picturesFolder() {
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x == '/') return x;
    if (std::string dirs = fromUserDirs(); !dirs.empty()) return dirs;
    if (!home().empty()) return home() + "/Pictures";
    return {};
}

std::string copyIntoFolder(const std::string& image, const std::string& folder, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(image, ec)) {
        error = "no image at \"" + image + "\"";
        return {};
    }
    if (folder.empty()) {
        error = "no pictures folder (HOME is not set)";
        return {};
    }
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create \"" + folder + "\": " + ec.message();
        return {};
    }
    const fs::path source(image);
    const std::string stem = source.stem().string(), ext = source.extension().string();
    fs::path target = fs::path(folder) / source.filename();
    // If "shot.png" is taken, "shot-2.png" is tried next, then "shot-3.png", up to 9999.
    for (int n = 2; fs::exists(target, ec) && n < 10000; ++n)
        target = fs::path(folder) / (stem + "-" + std::to_string(n) + ext);
    // Without an overwrite option an existing target is an error. So a file that appears after the
    // check above, or a search that ran out of names, never costs the user a picture.
    fs::copy_file(source, target, fs::copy_options::none, ec);
    if (ec) {
        error = "cannot copy to \"" + target.string() + "\": " + ec.message();
        return {};
    }
    return target.string();
}

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty()) return {};
    std::string all = path;
    std::size_t start = 0;
    // `<=` gives the last entry its turn; `start` then passes the end and the loop stops.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        // An empty entry is skipped, so the current directory is not searched on its account.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool spawnDetached(const std::string& program, const std::string& argument) {
    // Two forks: the grandchild runs the program and is reaped by init, so the game never
    // waits for a browser and leaves no zombie. Only async-signal-safe calls after fork.
    const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::execv(program.c_str(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The first child exits right after its own fork, so this wait is short. A signal may
    // interrupt it, and then it is taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The status is the first child's: it tells whether the second fork worked, not how the
    // program fared.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fondelix
