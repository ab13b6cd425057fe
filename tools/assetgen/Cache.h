#pragma once

// Remembers, per output file, the hash of the manifest line that made it. A file is remade
// only when its line's hash changed or the file is gone; files whose line disappeared are
// removed, so the resource folder holds exactly what the manifests name.

#include <cstdint>
#include <map>
#include <string>

namespace assetgen {

enum class Kind { Image, Particle, Sound };

[[nodiscard]] const char* kindName(Kind kind);

class Cache {
public:
    struct Entry {
        Kind kind = Kind::Image;
        std::uint64_t hash = 0;
    };

    // A missing or unreadable cache is an empty one: everything is remade.
    void load(const std::string& path);
    [[nodiscard]] bool save(const std::string& path, std::string& error) const;

    [[nodiscard]] bool upToDate(const std::string& name, std::uint64_t hash) const;
    void set(const std::string& name, Kind kind, std::uint64_t hash) { entries_[name] = {kind, hash}; }
    void erase(const std::string& name) { entries_.erase(name); }
    [[nodiscard]] const std::map<std::string, Entry>& entries() const { return entries_; }

private:
    std::map<std::string, Entry> entries_;
};

}  // namespace assetgen
