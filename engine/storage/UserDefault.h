#pragma once

#include <map>
#include <string>

namespace engine {

// The persistent key-value store: "UserDefault.xml" in the writable path, read on first use.
// Values live in memory until `flush()`. Keys and values may hold any characters but NUL.
class UserDefault {
public:
    static UserDefault* getInstance();
    // Forgets what was loaded (unflushed changes included); the next use reads the file again,
    // from the writable path in force then. Tests use it as a restart.
    static void purge();

    // A missing key, or a value that does not read as the asked type, gives the default.
    [[nodiscard]] int getIntegerForKey(const std::string& key, int def = 0);
    [[nodiscard]] float getFloatForKey(const std::string& key, float def = 0);
    [[nodiscard]] double getDoubleForKey(const std::string& key, double def = 0);
    [[nodiscard]] bool getBoolForKey(const std::string& key, bool def = false);
    [[nodiscard]] std::string getStringForKey(const std::string& key, const std::string& def = {});
    [[nodiscard]] bool isKeyExist(const std::string& key);

    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setBoolForKey(const std::string& key, bool value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes "UserDefault.xml.tmp", then renames it over the store, so a crash in between
    // leaves the previous store whole. Returns whether the store was written.
    bool flush();

    // Where the store lives: the writable path's file once loaded.
    [[nodiscard]] std::string getFilePath();

    // Test-only: flush stops after writing the temporary file, as if the process died there.
    void setStopBeforeRenameForTesting(bool stop) { stopBeforeRename_ = stop; }

private:
    enum class Type { Int, Float, Double, Bool, String };
    struct Value {
        Type type = Type::String;
        std::string text;
    };

    UserDefault() = default;
    void ensureLoaded();
    void load();
    void setAside(const std::string& reason);
    const Value* find(const std::string& key);
    void set(const std::string& key, Type type, std::string text, const std::string& shown);

    std::map<std::string, Value> values_;
    std::string path_;
    bool loaded_ = false;
    bool stopBeforeRename_ = false;
};

}  // namespace engine
