#pragma once

// Turns a sound recipe into an MP3: sox synthesises tones and noise, espeak-ng speaks words,
// parts are mixed with sox and lame encodes the result. Programs are started directly with an
// argument list (no shell), so names with spaces or '&' need no quoting.

#include "assetgen/Manifest.h"

#include <string>
#include <vector>

namespace assetgen {

struct SoundTools {
    std::string sox = "sox";
    std::string espeak = "espeak-ng";
    std::string lame = "lame";
};

// A name without a '/' is looked up on PATH. Returns the path to run, or "" when not found.
[[nodiscard]] std::string findProgram(const std::string& nameOrPath);

// Resolves the three programs; on a missing one says which and how to install it.
[[nodiscard]] bool resolveSoundTools(SoundTools& tools, std::string& error);

// The commands, in order, that make `outPath` from the recipe inside `workDir`.
[[nodiscard]] std::vector<std::vector<std::string>> soundCommands(const SoundEntry& entry, const SoundTools& tools,
                                                                  const std::string& workDir,
                                                                  const std::string& outPath);

// Runs one program and waits; false with a message when it cannot start or exits non-zero.
[[nodiscard]] bool runProgram(const std::vector<std::string>& argv, std::string& error);

[[nodiscard]] bool makeSound(const SoundEntry& entry, const SoundTools& tools, const std::string& workDir,
                             const std::string& outPath, std::string& error);

}  // namespace assetgen
