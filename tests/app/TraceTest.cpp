/*
 * Checks how observations become trace lines and when a scene gets a line of its own. The first
 * tests call the formatter and the namespace stripper directly. The last one writes through a live
 * trace into a temporary file, with a clock the test sets by hand, then reads the file back as one
 * string. That trace gets its input in two ways: scenes through checkScene, and other events
 * through the engine's notifications.
 */
#include "app/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"

namespace {

using fondelix::Trace;

// The formatter returns false for an observation that gets no line; the marker lets the table list
// such cases like the others.
std::string line(double t, const char* kind, const char* text) {
    std::string out;
    return Trace::format(t, engine::Observation{kind, text}, out) ? out : "(left out)";
}

TEST(Trace, LinesHaveThreeDecimalsAndTheListedForms) {
    struct Case {
        double t;
        const char* kind;
        const char* text;
        const char* expected;
    };
    // Times are rounded, not cut: 1/60 becomes 0.017. Store and file lines gain the words "set"
    // and "write", and a line break inside a log text is escaped so that an entry stays on one
    // line.
    const Case cases[] = {
        {0, "sound", "play 1 \"a b.mp3\" loop=1", "0.000 sound play 1 \"a b.mp3\" loop=1"},
        {1.0 / 60, "sound", "stopall", "0.017 sound stopall"},
        {12.3456, "music", "play \"BackgroundMusic.mp3\"", "12.346 music play \"BackgroundMusic.mp3\""},
        {2, "volume", "music 0.2", "2.000 volume music 0.2"},
        {2, "store", "AdScale 0.869792", "2.000 store set AdScale 0.869792"},
        {2, "file", "Fondelix.png", "2.000 file write Fondelix.png"},
        {2, "host", "AlertDialougeBox 0", "2.000 host AlertDialougeBox 0"},
        {2, "ad", "cache gameover", "2.000 ad cache gameover"},
        {2, "url", "https://example.org/x?a=1", "2.000 url https://example.org/x?a=1"},
        {2, "log", "main engineLibraryLoaded", "2.000 log main engineLibraryLoaded"},
        {2, "log", "tag two\nlines", "2.000 log tag two\\nlines"},
        {2, "missing", "Dummy.png", "2.000 missing Dummy.png"},
        {2, "scene", "MainScreen", "2.000 scene MainScreen"},
        {2, "enginelog", "Cur View Scale 1.000000", "(left out)"},
        {2, "whatever", "x", "(left out)"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.t, c.kind, c.text), c.expected);
}

TEST(Trace, NamespacesAreStripped) {
    EXPECT_EQ(fondelix::stripNamespaces("engine::Layer"), "Layer");
    EXPECT_EQ(fondelix::stripNamespaces("MainScreen"), "MainScreen");
    // Prefixes go inside template arguments too, not just at the front.
    EXPECT_EQ(fondelix::stripNamespaces("a::b::C<d::E, F>"), "C<E, F>");
    EXPECT_EQ(fondelix::stripNamespaces("(anonymous namespace)::Probe"), "Probe");
}

// A class of its own, so that its name in the trace differs from that of a plain Layer.
class ProbeLayer : public engine::Layer {
public:
    static ProbeLayer* create() {
        auto* p = new ProbeLayer();
        p->init();
        // The pool gives up this first reference later; until then the caller can add the layer to
        // a parent, which keeps it.
        p->autorelease();
        return p;
    }
};

TEST(Trace, SceneLineOnlyWhenTheLayerClassChanges) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The trace reads this through a reference, so changing it moves the time stamps of later
    // lines.
    double now = 1.5;
    {
        Trace trace(out, [&] { return now; });
        // No director runs these scenes, so the test holds them itself.
        engine::RefPtr<engine::Scene> a(engine::Scene::create());
        a->addChild(ProbeLayer::create());
        trace.checkScene(a.get());
        trace.checkScene(a.get());
        engine::RefPtr<engine::Scene> b(engine::Scene::create());
        b->addChild(ProbeLayer::create());  // a new scene with the same class: no line
        trace.checkScene(b.get());
        now = 2;
        engine::RefPtr<engine::Scene> c(engine::Scene::create());
        c->addChild(engine::Layer::create());
        trace.checkScene(c.get());
        // A null scene is accepted and adds no line.
        trace.checkScene(nullptr);
        engine::notify("ad", "show home");  // observations reach the trace too
        engine::notify("enginelog", "not shown");
    }
    // Releases the objects that the create calls left in the pool.
    engine::AutoreleasePool::drain();
    // A stream has to be repositioned between writing and reading; this also goes back to the
    // start.
    std::rewind(out);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    // Six checks give two scene lines: the repeated scene, the second scene of the same class and
    // the null add nothing.
    EXPECT_EQ(text, "1.500 scene ProbeLayer\n2.000 scene Layer\n2.000 ad show home\n");
}

}  // namespace
