#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "engine/base/Log.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace fondelix {

// The --trace output: one line per observable event, "T KIND ...", T in seconds of game time
// to three decimals. Kinds: scene, sound, music, volume, store ("store set KEY VALUE"), host,
// ad, url, file ("file write NAME"), log, missing. The engine's own diagnostics stay on stderr.
class Trace {
public:
    // `now` gives the game time of whatever is being told.
    Trace(std::FILE* out, std::function<double()> now);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // "scene NAME" when the class of the scene's layer (its first child) differs from the last.
    void checkScene(const engine::Scene* scene);
    void flush();

    // The line for one observation, without the newline; false for kinds the trace leaves out.
    static bool format(double time, const engine::Observation& o, std::string& line);

private:
    void write(const std::string& line);

    std::FILE* out_;
    std::function<double()> now_;
    engine::ObserverId observer_ = 0;
    std::string lastScene_;
};

// The class of a node as its source names it: demangled, namespaces stripped ("MainScreen").
[[nodiscard]] std::string className(const engine::Node& node);
// "a::b::C<d::E>" -> "C<E>".
[[nodiscard]] std::string stripNamespaces(const std::string& name);

}  // namespace fondelix
