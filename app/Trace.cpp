/*
 * Writes the engine's observations to a stream as one line each, stamped with game time. The
 * constructor registers an observer that passes each observation through format, which drops
 * unlisted kinds, and then to write. Scene changes take another path: checkScene compares class
 * names and writes a line itself. The stream is flushed but not closed here, so it must outlive
 * the Trace.
 */
#include "app/Trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "engine/nodes/Scene.h"

namespace fondelix {

namespace {

// The filter for format: an observation of a kind not listed here is dropped without a message.
const std::set<std::string>& shownKinds() {
    static const std::set<std::string> kinds = {"sound", "music", "volume", "store", "host", "ad",
                                                "url",   "file",  "log",    "missing", "scene"};
    return kinds;
}

// One event, one line: a text with line breaks would split it.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Registers in the body, once out_ and now_ are set, since the observer uses both.
Trace::Trace(std::FILE* out, std::function<double()> now) : out_(out), now_(std::move(now)) {
    observer_ = engine::addObserver([this](const engine::Observation& o) {
        std::string line;
        if (format(now_(), o, line)) write(line);
    });
}

Trace::~Trace() {
    // The observer holds this, so it must be gone before the members are.
    engine::removeObserver(observer_);
    flush();
}

// At time 1.5, a "file" observation with text "a.png" becomes "1.500 file write a.png". An empty
// text leaves no trailing space.
bool Trace::format(double time, const engine::Observation& o, std::string& line) {
    if (shownKinds().count(o.kind) == 0) return false;
    std::string text = o.text;
    if (o.kind == "store") text = "set " + text;
    if (o.kind == "file") text = "write " + text;
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%.3f ", time);
    line = stamp + o.kind;
    if (!text.empty()) {
        line += ' ';
        line += oneLine(text);
    }
    return true;
}

// Compares class names, not objects, so a new scene whose first child has the same class gives no
// line. A scene without children goes by its own class.
void Trace::checkScene(const engine::Scene* scene) {
    if (!scene) return;
    const auto& children = scene->getChildren();
    const std::string name = children.empty() ? className(*scene) : className(*children.front());
    if (name == lastScene_) return;
    lastScene_ = name;
    std::string line;
    format(now_(), engine::Observation{"scene", name}, line);
    write(line);
}

void Trace::write(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
}

void Trace::flush() { std::fflush(out_); }

std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the
    // mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return stripNamespaces(status == 0 && demangled ? demangled.get() : mangled);
}

std::string stripNamespaces(const std::string& input) {
    // Classes in an anonymous namespace (test doubles) keep just their own name.
    std::string name = input;
    const std::string anonymous = "(anonymous namespace)::";
    // Removed first, because its closing bracket is a delimiter below and would keep the text in
    // the name.
    for (std::size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For "a::b::C<d::E>", a and b are each dropped at their "::", then "C<d" is cut back to
        // "C<", which leaves "C<E>". The extra step of i skips the second colon.
        if (name.compare(i, 2, "::") == 0) {
            // Drop the qualifier written since the last delimiter.
            std::size_t cut = out.find_last_of("<>,()*& ");
            out.erase(cut == std::string::npos ? 0 : cut + 1);
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

}  // namespace fondelix
