#pragma once

#include <string>

// What the desktop offers the host methods and open-URL: the user's pictures folder and the
// system's opener for addresses.
namespace fondelix {

// $XDG_PICTURES_DIR, else the XDG user-dirs entry, else ~/Pictures; "" when there is no home.
[[nodiscard]] std::string picturesFolder();

// Copies `image` into `folder` (created when missing) under its own name, or "name-2.png" and
// so on when that is taken. The copy's path, or "" with `error` set.
[[nodiscard]] std::string copyIntoFolder(const std::string& image, const std::string& folder, std::string& error);

// The first executable called `program` on $PATH, or "".
[[nodiscard]] std::string findOnPath(const std::string& program);

// Starts `program` with `argument` as its only argument, without a shell and without waiting
// for it; its output goes to /dev/null so it cannot mix into the trace. False when it could not
// be started.
bool spawnDetached(const std::string& program, const std::string& argument);

}  // namespace fondelix
