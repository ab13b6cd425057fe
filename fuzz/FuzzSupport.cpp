#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fuzzsupport {

namespace {
std::string makeScratch() {
    // In memory where there is such a folder: the store target flushes (and syncs) each input.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                      : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fondelix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
}
}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = makeScratch();
    return folder;
}

void quietEngine() {
    static const bool done = [] {
        engine::setLogToStderr(false);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(scratchFolder());
        files->setWritablePath(scratchFolder());
        // The folder goes with the process, however the run ends.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return true;
    }();
    (void)done;
}

}  // namespace fuzzsupport
