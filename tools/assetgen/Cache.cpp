/*
 * Keeps a map from output name to kind and hash, stored as text with one entry per line. load
 * replaces the map with the lines it can parse, and save writes the same form back through a
 * neighbouring temporary file and a rename. upToDate compares hashes only, so whether the output
 * still exists is left to the caller.
 */
#include "assetgen/Cache.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace assetgen {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Image: return "image";
        case Kind::Particle: return "particle";
        case Kind::Sound: return "sound";
    }
    return "image";
}

void Cache::load(const std::string& path) {
    entries_.clear();
    std::ifstream in(path);
    std::string line;
    // Each line: kind, hash in hex, then the name (which may hold spaces) up to the line end.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, hex;
        if (!(words >> kind >> hex)) continue;
        std::string name;
        std::getline(words >> std::ws, name);
        if (name.empty()) continue;
        Entry e;
        if (kind == "image") e.kind = Kind::Image;
        else if (kind == "particle") e.kind = Kind::Particle;
        else if (kind == "sound") e.kind = Kind::Sound;
        else continue;
        char* end = nullptr;
        e.hash = std::strtoull(hex.c_str(), &end, 16);
        // The whole word has to be hex: "12zz" stops at the first z, so the line is dropped and
        // its output counts as out of date.
        if (end != hex.c_str() + hex.size()) continue;
        entries_[name] = e;
    }
}

bool Cache::save(const std::string& path, std::string& error) const {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [name, e] : entries_) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%016" PRIx64, e.hash);
            out << kindName(e.kind) << ' ' << hex << ' ' << name << '\n';
        }
        if (!out.flush()) {
            error = "cannot write " + temp;
            return false;
        }
    }
    // The block above has closed the stream, so the complete file is what gets renamed over the
    // old cache.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + ": " + ec.message();
        return false;
    }
    return true;
}

bool Cache::upToDate(const std::string& name, std::uint64_t hash) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.hash == hash;
}

}  // namespace assetgen
