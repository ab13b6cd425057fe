#pragma once

// One run of the resource pipeline: read every manifest, check it whole, then bring the output
// folder up to date (draw images, copy particle lists, make sounds) and write its index.

#include "assetgen/Manifest.h"
#include "assetgen/Sounds.h"

#include <string>
#include <vector>

namespace assetgen {

struct Inputs {
    std::string outDir;
    std::vector<std::string> imageManifests;
    std::vector<std::string> particleFiles;
    std::vector<std::string> soundLists;
    bool images = false;     // a kind is managed only when its option was given,
    bool particles = false;  // so a run for one kind never removes the files of another
    bool sounds = false;
    SoundTools tools;
    int jobs = 0;  // 0: one per core
};

struct Report {
    int images = 0, imagesMade = 0;
    int particles = 0, particlesCopied = 0;
    int sounds = 0, soundsMade = 0;
    int removed = 0;
    std::vector<std::string> made;    // names written in this run
    std::vector<std::string> errors;  // "file:line: message" or a plain message

    [[nodiscard]] bool ok() const { return errors.empty(); }
};

struct Catalogue {
    std::vector<ImageSpec> images;
    std::vector<SoundEntry> sounds;
    struct Particle {
        std::string name;  // bare file name in the output folder
        std::string path;  // source
        std::string text;
    };
    std::vector<Particle> particles;
};

// Reads and checks all inputs; names made twice and particle textures that no manifest makes
// are errors too. Nothing is written.
[[nodiscard]] Catalogue readCatalogue(const Inputs& in, std::vector<std::string>& errors);

[[nodiscard]] Report generate(const Inputs& in);

// Name of the hash cache inside the output folder.
inline constexpr const char* kCacheFile = ".assetgen-cache";
inline constexpr const char* kIndexFile = "index.txt";

}  // namespace assetgen
