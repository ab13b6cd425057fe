// Particle systems: seeded repeatability, emission and its end, stop and restart, removal
// when finished, property lists with file and embedded textures, drawing by position type.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystemQuad.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
using PT = ParticleSystem::PositionType;

// --- fixtures ----------------------------------------------------------------------------------

std::string base64(const std::vector<uint8_t>& data) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Three bytes make four characters of six bits each: "hel" is 0x68656C, which splits into 26,
    // 6, 21, 44 and gives "aGVs". Writing the test as i + 2 < size keeps the unsigned arithmetic
    // from wrapping on empty input.
    for (; i + 2 < data.size(); i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
        // A line is 76 characters plus its newline, 77 in all. As 76 is a multiple of four, the
        // length is sure to hit the remainder exactly after a whole group.
        if (out.size() % 77 == 76) out += '\n';  // files wrap their data; the reader must not care
    }
    // One or two bytes are left over. One byte gives two characters and "==", two bytes give three
    // characters and "=": a lone 'd' (0x64) becomes "ZA==".
    if (i < data.size()) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (i + 1 < data.size()) v |= uint32_t(data[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    z_stream s;
    // Zeroing leaves the allocator fields null, which makes zlib use its own defaults.
    std::memset(&s, 0, sizeof s);
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own
    // wrapper.
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is the worst case for this stream, so the single deflate call below can finish
    // without a loop that grows the buffer.
    std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) + 32);
    // next_in may be declared without const, depending on how zlib is built; deflate only reads
    // from it.
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case, so it is cut to the bytes really written, while
    // total_out is still at hand before deflateEnd.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<uint8_t> pngBytes(const Image& image) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodePNG(image, out));
    return out;
}

// An Apple XML property list with one top-level dictionary.
std::string plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Keys and values go in as they are, in the order given and without escaping. A value has to
    // be a finished element, such as the ones real, integer and string make.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) xml += "  <key>" + key + "</key>\n  " + value + "\n";
    return xml + "</dict>\n</plist>\n";
}
// std::to_string writes six decimals, so 0.05 becomes "0.050000" and anything finer is lost.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string integer(int v) { return "<integer>" + std::to_string(v) + "</integer>"; }
std::string string(const std::string& s) { return "<string>" + s + "</string>"; }

// A gravity emitter with some spread in every random draw, so repeatability means something.
EmitterConfig sprayConfig() {
    EmitterConfig c;
    c.maxParticles = 200;
    // 120 a second times a mean life of 1.5 s is about 180 live particles, which stays below the
    // pool of 200.
    c.emissionRate = 120;
    c.life = 1.5f;
    c.lifeVar = 0.5f;
    c.angle = 90;
    c.angleVar = 40;
    c.speed = 120;
    c.speedVar = 30;
    c.gravity = {0, -200};
    c.radialAccel = 10;
    c.radialAccelVar = 5;
    c.tangentialAccel = 20;
    c.tangentialAccelVar = 10;
    c.startSize = 20;
    c.startSizeVar = 5;
    c.endSize = 4;
    c.endSizeVar = 2;
    c.startColor = {1, 0.5f, 0.2f, 1};
    c.startColorVar = {0, 0.3f, 0.2f, 0};
    c.endColor = {1, 1, 1, 0};
    // Around an end colour of 1 the spread reaches 1.1, so the range check on colours has
    // something to catch.
    c.endColorVar = {0.1f, 0.1f, 0.1f, 0};
    c.startSpin = 0;
    c.startSpinVar = 90;
    c.endSpin = 180;
    c.sourcePositionVar = {10, 4};
    return c;
}

class Particles : public EngineTest {
protected:
    // Writes a file into the test's writable folder and returns its full path.
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = h().writablePath() + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static void stepDirect(ParticleSystem* system, int frames) {
        // Calls update directly, so the system needs neither a running scene nor the scheduler,
        // and nothing else in the engine advances.
        for (int i = 0; i < frames; ++i) system->update(harness::Harness::kFrame);
    }
};

// For tests that ask on purpose for files that are not there; the other fixture keeps the
// harness's default strictness.
class ParticlesLenient : public Particles {
protected:
    [[nodiscard]] harness::Options harnessOptions() const override {
        harness::Options o;
        o.strictResources = false;
        return o;
    }
};

// Turns the particles into text so that two runs compare as strings and a difference can be read
// in the failure message. Positions and colours keep four decimals, size and rotation three, and
// the order of the particles counts.
std::string describe(const std::vector<ParticleSystem::Particle>& particles) {
    std::string out;
    char buf[160];
    for (const auto& p : particles) {
        std::snprintf(buf, sizeof buf, "%.4f,%.4f %.4f,%.4f,%.4f,%.4f %.3f %.3f\n", p.pos.x, p.pos.y, p.color.r,
                      p.color.g, p.color.b, p.color.a, p.size, p.rotation);
        out += buf;
    }
    return out;
}

// --- randomness --------------------------------------------------------------------------------

TEST_F(Particles, SeededRunRepeatsAndLeavesTheSharedRandomAlone) {
    auto run = [](uint32_t seed) {
        // The RefPtr keeps the system alive while the lambda steps it by hand, since no parent
        // holds it.
        RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithConfig(sprayConfig());
        // The seed has to be in place before the first update, which is where particles begin to
        // draw from it.
        system->setSeed(seed);
        for (int i = 0; i < 45; ++i) system->update(harness::Harness::kFrame);
        return describe(system->getParticles());
    };
    // A copy of the whole generator. Comparing two std::mt19937 objects compares their state, so a
    // single number drawn by the particles would show.
    std::mt19937 sharedBefore = Random::engine();
    std::string first = run(7);
    std::string second = run(7);
    // A different seed must change the text; otherwise equal results for seed 7 would prove
    // nothing.
    std::string other = run(8);
    EXPECT_EQ(Random::engine(), sharedBefore) << "particles drew from the game's random engine";

    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // The default seed is fixed too: two fresh systems agree without being told one.
    RefPtr<ParticleSystemQuad> a = ParticleSystemQuad::createWithConfig(sprayConfig());
    RefPtr<ParticleSystemQuad> b = ParticleSystemQuad::createWithConfig(sprayConfig());
    stepDirect(a.get(), 30);
    stepDirect(b.get(), 30);
    EXPECT_EQ(describe(a->getParticles()), describe(b->getParticles()));
}

TEST_F(Particles, VariancesStayWithinTheirRanges) {
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithConfig(sprayConfig());
    system->update(1.0f);  // 120 particles born in one step, each advanced by the same step
    // Life is 1.5 s give or take 0.5, so a particle with the shortest life is just running out
    // after this one second. The check therefore leaves room below the 120 born.
    ASSERT_GT(system->getParticleCount(), 100);
    for (const auto& p : system->getParticles()) {
        // At birth green lies between 0.2 and 0.8, but it heads for 0.9 to 1.1, so an old particle
        // could pass 1 if nothing held it back.
        EXPECT_GE(p.color.g, 0.0f);
        EXPECT_LE(p.color.g, 1.0f);
        EXPECT_GE(p.size, 0.0f);
        // The small margin allows for rounding in a particle whose life ends exactly with the
        // step.
        EXPECT_GT(p.timeToLive, -1e-4f);
        EXPECT_LE(p.timeToLive, 1.0f + 1e-4f);  // life at most 2 s, one second gone
    }
}

// --- emission ------------------------------------------------------------------------------------

TEST_F(Particles, EmitsAtItsRateUpToItsPool) {
    // The expected count is rate times frames / 60, limited by the pool: 10 a second over 6 frames
    // gives 1, while 100 a second over 60 frames stops at a pool of 5.
    struct Case {
        float rate;
        int total;
        int frames;
        int expected;
    } cases[] = {
        {60, 1000, 60, 60},  // one a frame: float sums must not lose the last one
        {30, 1000, 60, 30},
        {10, 1000, 6, 1},
        {100, 5, 60, 5},    // the pool caps the count
        {0, 1000, 60, 0},
    };
    for (const Case& c : cases) {
        RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithTotalParticles(c.total);
        // Far longer than the 60 frames stepped, so no particle dies and the count equals the
        // number emitted.
        system->setLife(100);
        system->setStartSize(4);
        system->setEmissionRate(c.rate);
        stepDirect(system.get(), c.frames);
        EXPECT_EQ(system->getParticleCount(), c.expected) << "rate " << c.rate << ", pool " << c.total;
    }
}

TEST_F(Particles, DurationEndsEmissionAndParticlesLiveOut) {
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithTotalParticles(100);
    system->setEmissionRate(20);
    system->setLife(1.0f);
    system->setDuration(0.5f);
    // 29 frames come to 0.483 s, just short of the duration of 0.5 s; the next frame reaches it.
    stepDirect(system.get(), 29);
    EXPECT_TRUE(system->isActive());
    stepDirect(system.get(), 1);
    EXPECT_FALSE(system->isActive()) << "half a second at 1/60 s frames is 30 frames";
    int emitted = system->getParticleCount();
    // 20 a second for half a second.
    EXPECT_EQ(emitted, 10);
    // This is frame 50, or 0.83 s. With a life of 1 s, even the first particle is still there.
    stepDirect(system.get(), 20);
    EXPECT_EQ(system->getParticleCount(), emitted) << "no emission after the duration, none dead yet";
    // By now 110 frames, 1.83 s, have passed, and a particle born at the very end of emission died
    // at about 1.5 s.
    stepDirect(system.get(), 60);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(Particles, EndlessDurationKeepsEmitting) {
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithTotalParticles(1000);
    system->setEmissionRate(10);
    system->setLife(0.5f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    // Files write the same as a duration of -1.
    std::string path = writeFile("Endless.plist", plist({{"duration", real(-1)},
                                                         {"maxParticles", integer(1000)},
                                                         {"emissionRate", real(10)},
                                                         {"particleLifespan", real(0.5)}}));
    RefPtr<ParticleSystemQuad> fromFile = ParticleSystemQuad::create(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->getDuration(), ParticleSystem::DURATION_INFINITY);
    // The system set up in code and the one read from the file have to behave alike.
    for (ParticleSystemQuad* s : {system.get(), fromFile.get()}) {
        // Ten seconds give twenty generations of particles, enough for a slow drift in the count
        // to show.
        stepDirect(s, 600);
        EXPECT_TRUE(s->isActive());
        EXPECT_EQ(s->getParticleCount(), 5);  // steady state: rate times life
    }
}

TEST_F(Particles, StopLetsParticlesDieAndResetStartsAfresh) {
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithTotalParticles(100);
    system->setEmissionRate(30);
    system->setLife(1.0f);
    stepDirect(system.get(), 30);
    // 30 a second for half a second.
    ASSERT_EQ(system->getParticleCount(), 15);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    stepDirect(system.get(), 10);
    EXPECT_LE(system->getParticleCount(), 15);
    EXPECT_GT(system->getParticleCount(), 0) << "stopping does not kill live particles";
    // The last particle was born no later than 0.5 s and lives for 1 s. After 100 frames, 1.67 s,
    // it has to be gone.
    stepDirect(system.get(), 60);
    EXPECT_EQ(system->getParticleCount(), 0);

    stepDirect(system.get(), 30);
    EXPECT_EQ(system->getParticleCount(), 0) << "a stopped system stays quiet";

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    stepDirect(system.get(), 30);
    // The same count as in the first run: neither leftover emission time nor the quiet spell adds
    // particles.
    EXPECT_EQ(system->getParticleCount(), 15);
    // A restart cuts off the burst still running.
    system->resetSystem();
    // Checked with no update in between, so the reset itself has to empty the pool and set the
    // elapsed time back.
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(system->getElapsed(), 0);
}

TEST_F(Particles, UpdatesOnlyWhileRunningAndNotPaused) {
    Scene* scene = runNewScene();
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::createWithTotalParticles(100);
    system->setEmissionRate(60);
    system->setLife(10);
    // The system has no parent here, so stepping the engine must not reach it.
    h().step(10);
    EXPECT_EQ(system->getParticleCount(), 0) << "not in a running scene yet";

    scene->addChild(system.get());
    h().step(10);
    // 60 a second at 60 frames a second is one particle a frame.
    EXPECT_EQ(system->getParticleCount(), 10);
    system->pause();
    h().step(10);
    EXPECT_EQ(system->getParticleCount(), 10) << "a paused system is frozen";
    system->resume();
    h().step(10);
    // 20 and not 30: the frames spent paused are not made up for afterwards.
    EXPECT_EQ(system->getParticleCount(), 20);
}

TEST_F(Particles, AutoRemoveTakesAFinishedSystemOutOfItsParent) {
    Scene* scene = runNewScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    struct Case {
        bool autoRemove;
        bool removed;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(50);
        system->setEmissionRate(30);
        system->setLife(0.3f);
        system->setDuration(0.2f);
        // Called only when wanted, so the second case also shows that the default is to stay.
        if (c.autoRemove) system->setAutoRemoveOnFinish(true);
        holder->addChild(system);
        // 20 frames are 0.33 s. Emission ended at 0.2 s, but particles born near that moment live
        // until about 0.5 s, so the system has not finished yet.
        h().step(20);
        EXPECT_EQ(holder->getChildrenCount(), 1u) << "still has live particles";
        // From here on the system may have been removed and freed, so the test counts the holder's
        // children and does not touch the pointer again.
        h().run(1.0f);
        EXPECT_EQ(holder->getChildrenCount(), c.removed ? 0u : 1u) << "auto-remove " << c.autoRemove;
        // Takes out the system that stayed, so that a following case would start with an empty
        // holder.
        holder->removeAllChildren();
    }
}

TEST_F(Particles, AutoRemoveWaitsForAnEndlessSystemToBeStopped) {
    Scene* scene = runNewScene();
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(50);
    system->setEmissionRate(30);
    system->setLife(0.2f);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // No duration is set, so emission goes on. Two seconds are ten lifetimes: single particles
    // keep dying without the system counting as finished.
    h().run(2.0f);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    system->stopSystem();
    // Longer than the 0.2 s life, so the last particle dies and the removal follows.
    h().run(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- property lists ----------------------------------------------------------------------------

TEST_F(Particles, PropertyListKeysAreRead) {
    // Width and height differ, so the size check further down would notice if they were swapped.
    writeFixture(h().writablePath() + "spark.png", 8, 4, 250, 200, 10);
    // A value and its variance, and the x and y of a pair, get different numbers, so a key read
    // into the neighbouring field shows up.
    std::string path = writeFile("Spark.plist", plist({
        {"emitterType", real(0)},
        {"maxParticles", real(120)},
        {"duration", real(0.75)},
        {"emissionRate", real(48)},
        {"particleLifespan", real(1.25)},
        {"particleLifespanVariance", real(0.25)},
        {"angle", real(270)},
        {"angleVariance", real(15)},
        {"speed", real(140)},
        {"speedVariance", real(35)},
        {"gravityx", real(12)},
        {"gravityy", real(-300)},
        {"radialAcceleration", real(-20)},
        {"radialAccelVariance", real(6)},
        {"tangentialAcceleration", real(9)},
        {"tangentialAccelVariance", real(3)},
        {"startParticleSize", real(30)},
        {"startParticleSizeVariance", real(6)},
        {"finishParticleSize", real(-1)},
        {"finishParticleSizeVariance", real(2)},
        {"startColorRed", real(1)},
        {"startColorGreen", real(0.5)},
        {"startColorBlue", real(0.25)},
        {"startColorAlpha", real(0.75)},
        {"startColorVarianceRed", real(0.1)},
        {"startColorVarianceAlpha", real(0.2)},
        {"finishColorRed", real(0.2)},
        {"finishColorGreen", real(0.3)},
        {"finishColorBlue", real(0.4)},
        {"finishColorAlpha", real(0)},
        {"finishColorVarianceBlue", real(0.05)},
        {"rotationStart", real(10)},
        {"rotationStartVariance", real(5)},
        {"rotationEnd", real(200)},
        {"rotationEndVariance", real(20)},
        {"sourcePositionx", real(4)},
        {"sourcePositiony", real(-6)},
        {"sourcePositionVariancex", real(40)},
        {"sourcePositionVariancey", real(8)},
        {"positionType", integer(2)},
        {"blendFuncSource", integer(770)},
        {"blendFuncDestination", integer(1)},
        {"textureFileName", string("spark.png")},
    }));
    ParticleSystemQuad* s = ParticleSystemQuad::create(path);
    ASSERT_NE(s, nullptr);

    // The key labels a failure; the pair holds the number read and the number expected. The entry
    // marked "(absent)" was left out of the file and has to come back as 0, and a finish size of
    // -1 has to arrive as the constant for keeping the start size.
    std::map<std::string, std::pair<float, float>> numbers = {
        {"maxParticles", {float(s->getTotalParticles()), 120}},
        {"duration", {s->getDuration(), 0.75f}},
        {"emissionRate", {s->getEmissionRate(), 48}},
        {"particleLifespan", {s->getLife(), 1.25f}},
        {"particleLifespanVariance", {s->getLifeVar(), 0.25f}},
        {"angle", {s->getAngle(), 270}},
        {"angleVariance", {s->getAngleVar(), 15}},
        {"speed", {s->getSpeed(), 140}},
        {"speedVariance", {s->getSpeedVar(), 35}},
        {"gravityx", {s->getGravity().x, 12}},
        {"gravityy", {s->getGravity().y, -300}},
        {"radialAcceleration", {s->getRadialAccel(), -20}},
        {"radialAccelVariance", {s->getRadialAccelVar(), 6}},
        {"tangentialAcceleration", {s->getTangentialAccel(), 9}},
        {"tangentialAccelVariance", {s->getTangentialAccelVar(), 3}},
        {"startParticleSize", {s->getStartSize(), 30}},
        {"startParticleSizeVariance", {s->getStartSizeVar(), 6}},
        {"finishParticleSize", {s->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE}},
        {"finishParticleSizeVariance", {s->getEndSizeVar(), 2}},
        {"startColorGreen", {s->getStartColor().g, 0.5f}},
        {"startColorAlpha", {s->getStartColor().a, 0.75f}},
        {"startColorVarianceRed", {s->getStartColorVar().r, 0.1f}},
        {"startColorVarianceGreen (absent)", {s->getStartColorVar().g, 0}},
        {"startColorVarianceAlpha", {s->getStartColorVar().a, 0.2f}},
        {"finishColorBlue", {s->getEndColor().b, 0.4f}},
        {"finishColorVarianceBlue", {s->getEndColorVar().b, 0.05f}},
        {"rotationStart", {s->getStartSpin(), 10}},
        {"rotationStartVariance", {s->getStartSpinVar(), 5}},
        {"rotationEnd", {s->getEndSpin(), 200}},
        {"rotationEndVariance", {s->getEndSpinVar(), 20}},
        {"sourcePositionx", {s->getSourcePosition().x, 4}},
        {"sourcePositiony", {s->getSourcePosition().y, -6}},
        {"sourcePositionVariancex", {s->getPosVar().x, 40}},
        {"sourcePositionVariancey", {s->getPosVar().y, 8}},
    };
    // The numbers have passed through decimal text and a float, so they are compared with a small
    // margin.
    for (const auto& [key, got] : numbers) EXPECT_NEAR(got.first, got.second, 1e-5) << key;
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(s->getPositionType(), PT::GROUPED);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);  // (770, 1)
    ASSERT_NE(s->getTexture(), nullptr);
    // The 8 by 4 size shows that this is the fixture written above and not some other texture.
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(s->getTexture()->getPixelsHigh(), 4);
    EXPECT_TRUE(s->isActive()) << "a system from a file starts emitting";
    EXPECT_FALSE(s->isAutoRemoveOnFinish());
    EXPECT_TRUE(h().missingResources().empty());
}

TEST_F(Particles, RadiusModeKeysDriveACircle) {
    // With no variance and a pool of one, the position of the single particle can be worked out by
    // hand.
    std::string path = writeFile("Ring.plist", plist({
        {"emitterType", integer(1)},
        {"maxParticles", integer(1)},
        {"particleLifespan", real(10)},
        {"angle", real(0)},
        {"maxRadius", real(100)},
        {"maxRadiusVariance", real(0)},
        {"minRadius", real(20)},
        {"minRadiusVariance", real(0)},
        {"rotatePerSecond", real(90)},
        {"rotatePerSecondVariance", real(0)},
        {"startParticleSize", real(8)},
        {"startColorAlpha", real(1)},
    }));
    RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(s->getStartRadius(), 100);
    EXPECT_FLOAT_EQ(s->getEndRadius(), 20);
    EXPECT_FLOAT_EQ(s->getRotatePerSecond(), 90);
    // 1 particle / 10 s = 0.1 a second.
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 0.1f) << "no emissionRate: the pool over the lifespan";

    // At 0.1 a second the first particle would take ten seconds to appear. At 1000 a second a step
    // of 0.001 s is enough, and the pool still holds the count at one.
    s->setEmissionRate(1000);  // one particle now
    s->update(0.001f);
    ASSERT_EQ(s->getParticleCount(), 1);
    // Angle 0 and radius 100, less than a tenth of a degree into the turn; the tolerance covers
    // that step.
    expectNear(s->getParticles()[0].pos, {100, 0}, 0.2f);
    s->update(1.0f);  // a quarter turn, the radius 8 units in (80 over 10 s)
    // The turn runs counter-clockwise, from the x axis up to the y axis, and the radius is 100 - 8
    // = 92.
    expectNear(s->getParticles()[0].pos, {0, 92}, 0.2f);
}

TEST_F(Particles, OutOfRangeNumbersAreLoggedAndMadeSafe) {
    // Each bad entry falls back on its own instead of making the whole list fail: the types go to
    // GRAVITY and FREE, negative numbers to 0, and text in place of a number to 0.
    std::string path = writeFile("Odd.plist", plist({
        {"emitterType", integer(7)},
        {"maxParticles", integer(-5)},
        {"particleLifespan", real(-2)},
        {"positionType", integer(9)},
        {"speed", string("fast")},
        {"blendFuncSource", integer(12345)},
        {"blendFuncDestination", integer(1)},
    }));
    RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(s->getTotalParticles(), 0);
    EXPECT_FLOAT_EQ(s->getLife(), 0);
    // With no emissionRate the rate is the pool over the lifespan, here 0 / 0, which has to come
    // out as 0 and not as NaN.
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 0);
    EXPECT_EQ(s->getPositionType(), PT::FREE);
    EXPECT_FLOAT_EQ(s->getSpeed(), 0);
    // One unknown factor is enough to drop the pair, although the other one is a value that
    // another test here accepts.
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    auto logs = h().observedTexts("enginelog");
    // Looks for the key in double quotes, so "speed" is not found inside a longer key.
    auto mentions = [&](const std::string& key) {
        for (const auto& line : logs)
            if (line.find("\"" + key + "\"") != std::string::npos) return true;
        return false;
    };
    for (const char* key : {"emitterType", "maxParticles", "particleLifespan", "positionType", "speed"})
        EXPECT_TRUE(mentions(key)) << key;
    s->update(1.0f);  // nothing to emit, nothing to break
    EXPECT_EQ(s->getParticleCount(), 0);
}

TEST_F(Particles, EmbeddedTextureIsDecoded) {
    Image image = solidImage(6, 3, 10, 220, 30);
    std::vector<uint8_t> png = pngBytes(image);
    // The image data may be a gzip stream around the PNG or the bare PNG; the reader has to tell
    // the two apart.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {{"gzip", gzip(png)}, {"plain", png}};
    for (const Case& c : cases) {
        std::string path = writeFile(std::string("Embedded_") + c.name + ".plist",
                                     plist({{"maxParticles", integer(10)},
                                            {"particleLifespan", real(1)},
                                            // a file name that is not there: the data stands in
                                            {"textureFileName", string("not_shipped.png")},
                                            {"textureImageData", string(base64(c.data))}}));
        RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(path);
        ASSERT_TRUE(s) << c.name;
        ASSERT_NE(s->getTexture(), nullptr) << c.name;
        EXPECT_FALSE(s->getTexture()->isPlaceholder()) << c.name;
        ASSERT_EQ(s->getTexture()->getPixelsWide(), 6) << c.name;
        ASSERT_EQ(s->getTexture()->getPixelsHigh(), 3) << c.name;
        // (5, 2) is the last pixel of a 6 by 3 image, so the data has to be decoded through to its
        // end.
        EXPECT_EQ(s->getTexture()->getImage().at(5, 2), image.at(5, 2)) << c.name;
    }
    EXPECT_TRUE(h().missingResources().empty()) << "embedded data makes the named file unnecessary";
}

TEST_F(ParticlesLenient, BrokenTexturesGiveAVisiblePlaceholder) {
    // The bytes survive base64 but are no PNG, so this case fails one step later than "@@@@" does.
    std::vector<uint8_t> notPng = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    std::vector<uint8_t> truncated = gzip(pngBytes(solidImage(4, 4, 1, 2, 3)));
    // Half the stream keeps a proper gzip header, so the fault shows only while unpacking.
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        bool reportsMissing;
    } cases[] = {
        {"not base64", {{"textureImageData", string("@@@@")}}, false},
        {"not a png", {{"textureImageData", string(base64(notPng))}}, false},
        {"truncated gzip", {{"textureImageData", string(base64(truncated))}}, false},
        {"missing file", {{"textureFileName", string("nowhere.png")}}, true},
    };
    for (const Case& c : cases) {
        h().clearObserved();
        // Missing files are recorded apart from the observed events, so both are reset to judge
        // each case by itself.
        resetMissingResources();
        auto keys = c.keys;
        keys.push_back({"maxParticles", integer(3)});
        // The cases share one file name, so each create has to read the file again; a list
        // remembered by its path would hide the later cases.
        std::string path = writeFile("Broken.plist", plist(keys));
        RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(path);
        ASSERT_TRUE(s) << c.name;
        ASSERT_NE(s->getTexture(), nullptr) << c.name;
        EXPECT_TRUE(s->getTexture()->isPlaceholder()) << c.name;
        // Only a file that cannot be found counts as missing. Broken embedded data is reported in
        // the engine log instead, as checked next.
        EXPECT_EQ(h().saw("missing", "nowhere.png"), c.reportsMissing) << c.name;
        if (!c.reportsMissing) {
            EXPECT_FALSE(h().observedTexts("enginelog").empty()) << c.name;
        }
    }
}

TEST_F(ParticlesLenient, MissingOrUnreadableFileGivesNull) {
    EXPECT_EQ(ParticleSystemQuad::create("NoSuchParticle.plist"), nullptr);
    EXPECT_TRUE(h().saw("missing", "NoSuchParticle.plist"));

    h().clearObserved();
    // Text that is no XML, a file with nothing in it, and well-formed XML whose top element is an
    // array where a dictionary is needed.
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"Garbage.plist", "this is not xml <<<"},
        {"Empty.plist", ""},
        {"NoDict.plist", "<plist version=\"1.0\"><array/></plist>"},
    };
    for (const Case& c : cases) {
        std::string path = writeFile(c.name, c.text);
        EXPECT_EQ(ParticleSystemQuad::create(path), nullptr) << c.name;
    }
    EXPECT_TRUE(h().missingResources().empty()) << "a file that is there is not missing";
    // At least one line for each of the three files, so none of them is turned down silently.
    EXPECT_GE(h().observedTexts("enginelog").size(), 3u);
}

// Every read of /proc/self/mem at its start fails with EIO, as a bad sector would: a list on a
// bad disk gives no system, a texture on one gives a system with the visible placeholder.
TEST_F(ParticlesLenient, ReadErrorsGiveNoSystemOrAPlaceholderTexture) {
    const std::string badList = h().writablePath() + "BadDisk.plist";
    std::filesystem::create_symlink("/proc/self/mem", badList);
    EXPECT_EQ(ParticleSystemQuad::create(badList), nullptr);

    // The list itself is readable here and only its texture fails, so the system is created and
    // the texture gives way to the placeholder.
    std::filesystem::create_symlink("/proc/self/mem", h().writablePath() + "bad disk.png");
    std::string path = writeFile("OnBadDisk.plist", plist({{"textureFileName", string("bad disk.png")},
                                                            {"maxParticles", integer(3)}}));
    RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(path);
    ASSERT_TRUE(s);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    const auto logs = h().observedTexts("enginelog");
    // One line for the list and one for the texture: each failed read has to name its cause, and
    // only once.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("Input/output error") != std::string::npos; }),
              2);
}

TEST_F(Particles, PackagedPropertyListsLoadAndEmit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int checked = 0;
    // With an error code passed in, a resource folder that is not there gives an empty loop
    // instead of an exception, and the test ends as skipped.
    for (const auto& entry : fs::directory_iterator(FileUtils::getInstance()->getResourceRoot(), ec)) {
        if (entry.path().extension() != ".plist") continue;
        std::string name = entry.path().filename().string();
        RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::create(name);
        ASSERT_TRUE(s) << name;
        ASSERT_NE(s->getTexture(), nullptr) << name;
        EXPECT_FALSE(s->getTexture()->isPlaceholder()) << name;
        // Keeps the highest count, because a short burst may be over before the 120 frames are.
        int most = 0;
        for (int i = 0; i < 120; ++i) {
            s->update(harness::Harness::kFrame);
            most = std::max(most, s->getParticleCount());
        }
        EXPECT_GT(most, 0) << name << " shows nothing in its first two seconds";
        ++checked;
    }
    // Marks the test as skipped, so a run without resource files does not look like one that
    // checked them.
    if (checked == 0) GTEST_SKIP() << "no packaged particle files in the resource folder";
}

// --- drawing -------------------------------------------------------------------------------------

// One particle that never moves by itself, so only the position type moves it on screen.
ParticleSystemQuad* stillParticle(PT type) {
    // At 1000 a second the first frame is already enough to fill the pool of one, and a life of
    // 100 s outlasts the test.
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(1);
    s->setEmissionRate(1000);
    s->setLife(100);
    s->setStartSize(16);
    s->setPositionType(type);
    return s;
}

// The transform takes the quad's own space, which starts at (0, 0), so only the size of the rect
// is used and not its origin in the texture.
Vec2 quadCentre(const DrawQuad& q) { return q.transform.apply({q.rect.size.width / 2, q.rect.size.height / 2}); }

TEST_F(Particles, PositionTypeDecidesWhoCarriesLiveParticles) {
    // Shifts are in world units. FREE particles stay where they were born, RELATIVE ones follow
    // the parent but not the emitter, and GROUPED ones follow both. Moving one node at a time
    // keeps the two effects apart.
    struct Case {
        PT type;
        Vec2 moveEmitter;
        Vec2 moveParent;
        Vec2 expectedShift;
    } cases[] = {
        {PT::FREE, {100, 0}, {0, 0}, {0, 0}},
        {PT::FREE, {0, 0}, {0, 50}, {0, 0}},
        {PT::RELATIVE, {100, 0}, {0, 0}, {0, 0}},
        {PT::RELATIVE, {0, 0}, {0, 50}, {0, 50}},
        {PT::GROUPED, {100, 0}, {0, 0}, {100, 0}},
        {PT::GROUPED, {0, 0}, {0, 50}, {0, 50}},
    };
    Scene* scene = runNewScene();
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(200, 300);
        parent->setScale(2);  // the fit scale: FREE must survive it
        scene->addChild(parent);
        ParticleSystemQuad* s = stillParticle(c.type);
        s->setPosition(10, 20);
        parent->addChild(s);
        // One step creates the particle. Between the two drawings below nothing is stepped, so
        // only the moved nodes can shift it.
        h().step();
        ASSERT_EQ(s->getParticleCount(), 1);

        RecordingRenderer before;
        scene->visit(before, AffineTransform::IDENTITY);
        ASSERT_EQ(before.quads.size(), 1u);
        // The parent at (200, 300) with scale 2 takes the emitter's (10, 20) to (220, 340).
        expectNear(quadCentre(before.quads[0]), {220, 340});

        // Half the distance in the parent becomes the full one in the world: 50 * 2 = 100.
        s->setPosition(s->getPosition() + c.moveEmitter * 0.5f);  // in the parent, scaled by 2
        parent->setPosition(parent->getPosition() + c.moveParent);
        RecordingRenderer after;
        scene->visit(after, AffineTransform::IDENTITY);
        ASSERT_EQ(after.quads.size(), 1u);
        expectNear(quadCentre(after.quads[0]) - quadCentre(before.quads[0]), c.expectedShift);
        // The draw position is in the system's own space; taken to the world it has to agree with
        // the quad that was drawn.
        expectNear(s->convertToWorldSpace(s->getParticleDrawPosition(0)), quadCentre(after.quads[0]));
        // The next case expects exactly one quad in the scene, so this emitter has to go.
        parent->removeFromParent();
    }
}

TEST_F(Particles, QuadCarriesSizeColourAndRotation) {
    RefPtr<ParticleSystemQuad> s = ParticleSystemQuad::createWithTotalParticles(1);
    Texture2D* texture = Texture2D::createWithImage(solidImage(8, 4, 255, 255, 255));
    s->setTexture(texture);
    s->setEmissionRate(1000);
    s->setLife(10);
    s->setStartSize(32);
    s->setStartColor({1, 0.5f, 0, 0.25f});
    // Colour and spin are the same at start and end, so the particle's age does not affect the
    // values checked below.
    s->setEndColor({1, 0.5f, 0, 0.25f});
    s->setStartSpin(90);
    s->setEndSpin(90);
    s->setPositionType(PT::GROUPED);
    s->setPosition(100, 100);
    // 1000 a second for 0.001 s gives the one particle.
    s->update(0.001f);
    ASSERT_EQ(s->getParticleCount(), 1);

    RecordingRenderer renderer;
    s->visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.quads.size(), 1u);
    const DrawQuad& q = renderer.quads[0];
    EXPECT_EQ(q.texture, texture);
    EXPECT_EQ(q.rect, Rect(0, 0, 8, 4));
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128, and the alpha of 0.25 *
    // 255 = 63.75 becomes 64.
    EXPECT_EQ(q.color, (Color3B{255, 128, 0}));
    EXPECT_EQ(q.opacity, 64);
    // The longer edge becomes the size: 8 px to 32 units, turned a quarter clockwise.
    expectNear(q.transform.apply({8, 0}) - q.transform.apply({0, 0}), {0, -32});
    expectNear(quadCentre(q), {100, 100});

    // The node's own opacity dims its particles; a particle faded out draws nothing.
    s->setOpacity(128);
    RecordingRenderer dimmed;
    s->visit(dimmed, AffineTransform::IDENTITY);
    ASSERT_EQ(dimmed.quads.size(), 1u);
    // The two opacities multiply: 0.25 * 128 = 32.
    EXPECT_EQ(dimmed.quads[0].opacity, 32);
    s->setOpacity(0);
    RecordingRenderer none;
    s->visit(none, AffineTransform::IDENTITY);
    EXPECT_TRUE(none.quads.empty());
}

}  // namespace
