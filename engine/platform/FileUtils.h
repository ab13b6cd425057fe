#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Reads a whole file with checked system calls, never an exception: false with `error` set
// when it cannot be opened, is not a regular file (a folder, a device) or a read fails part-way
// (a bad disk). Files that report no size (/proc) are read to their end all the same.
[[nodiscard]] bool readWholeFile(const std::string& path, std::string& out, std::string& error);

// Packaged resources are found by bare name in the resource folder; the writable path is a
// per-user folder that tests point at a fresh temporary one.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setResourceRoot(const std::string& folder);
    [[nodiscard]] const std::string& getResourceRoot() const { return resourceRoot_; }

    // Always ends with '/'. Setting it creates the folder.
    [[nodiscard]] std::string getWritablePath() const;
    bool setWritablePath(const std::string& folder);

    // An absolute path is kept when the file exists; a bare name is looked up in the resource
    // folder. Returns "" when nothing is found.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    [[nodiscard]] bool isFileExist(const std::string& path) const;
    // Empty when the file is missing or unreadable; a file that exists but cannot be read is
    // logged once here, so callers treat both alike.
    [[nodiscard]] std::vector<uint8_t> getDataFromFile(const std::string& path) const;
    [[nodiscard]] std::string getStringFromFile(const std::string& path) const;

    // Writes the whole file or nothing (temporary file renamed over the target). Files inside
    // the writable path are reported to observers as ("file", name relative to it).
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    bool writeStringToFile(const std::string& text, const std::string& path);
    bool removeFile(const std::string& path);
    bool renameFile(const std::string& from, const std::string& to);
    void reportWritten(const std::string& path);

private:
    std::string resourceRoot_;
    std::string writablePath_;
};

}  // namespace engine
