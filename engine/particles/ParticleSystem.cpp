/*
 * Simulates an emitter: each update banks fractional emissions, spawns particles, checks the
 * duration, then ages, moves and compacts the pool. A particle gets its random start values and
 * per-second rates in addParticle, after which advance applies them without further draws. The
 * pool is one vector ordered oldest first, which both trimming and drawing order depend on.
 * Positions are simulated in the emitter's own space, and getParticleDrawPosition corrects them
 * for emitter movement when asked. Updates run between onEnter and onExit, through the scheduler.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Float sums of 1/60 s frames fall a hair short: 60 frames at 60 per second must give 60
// particles, not 59, and 30 frames must end a duration of 0.5 s. Amounts this close count as
// reached.
constexpr float kEmitSlack = 1e-4f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color4F clampColor(Color4F c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

}  // namespace

bool ParticleSystem::initWithTotalParticles(int total) {
    Node::init();
    totalParticles_ = std::max(0, total);
    particles_.reserve(static_cast<std::size_t>(totalParticles_));
    return true;
}

void ParticleSystem::applyConfig(const EmitterConfig& c) {
    totalParticles_ = c.maxParticles;
    particles_.reserve(static_cast<std::size_t>(totalParticles_));
    mode_ = c.emitterType == 1 ? Mode::RADIUS : Mode::GRAVITY;
    duration_ = c.duration;
    emissionRate_ = c.emissionRate;
    life_ = c.life;
    lifeVar_ = c.lifeVar;
    angle_ = c.angle;
    angleVar_ = c.angleVar;
    speed_ = c.speed;
    speedVar_ = c.speedVar;
    gravity_ = c.gravity;
    radialAccel_ = c.radialAccel;
    radialAccelVar_ = c.radialAccelVar;
    tangentialAccel_ = c.tangentialAccel;
    tangentialAccelVar_ = c.tangentialAccelVar;
    startSize_ = c.startSize;
    startSizeVar_ = c.startSizeVar;
    endSize_ = c.endSize;
    endSizeVar_ = c.endSizeVar;
    startColor_ = c.startColor;
    startColorVar_ = c.startColorVar;
    endColor_ = c.endColor;
    endColorVar_ = c.endColorVar;
    startSpin_ = c.startSpin;
    startSpinVar_ = c.startSpinVar;
    endSpin_ = c.endSpin;
    endSpinVar_ = c.endSpinVar;
    sourcePosition_ = c.sourcePosition;
    posVar_ = c.sourcePositionVar;
    positionType_ = c.positionType == 1   ? PositionType::RELATIVE
                    : c.positionType == 2 ? PositionType::GROUPED
                                          : PositionType::FREE;
    // The file's maximum radius is where particles begin and its minimum is where they end, so by
    // default they spiral inwards.
    startRadius_ = c.maxRadius;
    startRadiusVar_ = c.maxRadiusVar;
    endRadius_ = c.minRadius;
    endRadiusVar_ = c.minRadiusVar;
    rotatePerSecond_ = c.rotatePerSecond;
    rotatePerSecondVar_ = c.rotatePerSecondVar;
}

// Restarts the random sequence from its beginning; live particles keep the values they already
// drew.
void ParticleSystem::setSeed(uint32_t seed) {
    seed_ = seed;
    rng_.seed(seed);
}

// The engine yields 0 to 4294967295, so the lowest draw maps to -1 and the highest to 1.
float ParticleSystem::random11() {
    // By hand rather than through a distribution, whose output the standard leaves open.
    return float(double(rng_()) / 4294967295.0 * 2.0 - 1.0);
}

void ParticleSystem::setTotalParticles(int total) {
    totalParticles_ = std::max(0, total);
    // New particles are appended, so cutting the tail removes the youngest.
    if (particles_.size() > static_cast<std::size_t>(totalParticles_)) particles_.resize(totalParticles_);
}

// The random engine is not reseeded, so a second run continues the sequence; call setSeed as well
// to repeat the first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::addParticle(const AffineTransform& nodeToWorld) {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * random11());
    // Braced initialisers evaluate left to right, which fixes the order of the draws. Adding,
    // removing or reordering a draw here changes what a given seed produces from that point on.
    p.pos = {sourcePosition_.x + posVar_.x * random11(), sourcePosition_.y + posVar_.y * random11()};
    // Both origins are recorded whatever the position type, so the type can be switched while
    // particles are alive.
    p.startWorld = nodeToWorld.apply(Vec2::ZERO);
    p.startParent = getNodeToParentTransform().apply(Vec2::ZERO);

    Color4F start{startColor_.r + startColorVar_.r * random11(), startColor_.g + startColorVar_.g * random11(),
                  startColor_.b + startColorVar_.b * random11(), startColor_.a + startColorVar_.a * random11()};
    Color4F end{endColor_.r + endColorVar_.r * random11(), endColor_.g + endColorVar_.g * random11(),
                endColor_.b + endColorVar_.b * random11(), endColor_.a + endColorVar_.a * random11()};
    // Both ends are clamped before the rate is taken, so the fade stays within range. From 0.5 to
    // 1.5 over 2 seconds becomes 0.5 to 1, a rate of 0.25 per second.
    start = clampColor(start);
    end = clampColor(end);
    p.color = start;
    // A particle that dies at once needs no rates; dividing by its zero life would give NaNs.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};

    float startSize = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    p.size = startSize;
    // With the sentinel the size rate stays 0 and one draw fewer is made, so changing this setting
    // also shifts the later random values.
    if (endSize_ != START_SIZE_EQUAL_TO_END_SIZE) {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = (endSize - startSize) * inv;
    }

    float startSpin = startSpin_ + startSpinVar_ * random11();
    float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    float angle = (angle_ + angleVar_ * random11()) * kDegToRad;
    if (mode_ == Mode::GRAVITY) {
        float speed = speed_ + speedVar_ * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
    } else {
        float startRadius = startRadius_ + startRadiusVar_ * random11();
        float endRadius = endRadius_ + endRadiusVar_ * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = angle;
        // Converted to radians here, so that advance can add it straight to the angle: 90 degrees
        // per second is stored as about 1.571.
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * random11()) * kDegToRad;
        // Overwrites the position drawn above, so the position variance has no effect in radius
        // mode although its two draws are still used up.
        p.pos = sourcePosition_ + Vec2(std::cos(angle), std::sin(angle)) * startRadius;
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (mode_ == Mode::GRAVITY) {
        Vec2 offset = p.pos - sourcePosition_;
        float length = offset.length();
        // A particle exactly on the source has no outward direction, so it gets none rather than a
        // division by zero.
        Vec2 radial = length > 0 ? offset / length : Vec2::ZERO;
        // The radial direction turned a quarter counter-clockwise: (1, 0) gives (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity changes first and the new velocity moves the particle. From rest, with gravity
        // -100 and a step of 0.1, the velocity becomes -10 and the particle drops 1 in this same
        // step.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Recomputed from angle and radius instead of accumulated, so the particle follows the
        // source at once if that is moved.
        p.pos = sourcePosition_ + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    if (!(dt >= 0)) dt = 0;  // a negative or NaN step would run time backwards
    if (active_ && emissionRate_ > 0) {
        // A full pool does not bank emissions for a burst once particles die.
        if (particles_.size() < static_cast<std::size_t>(totalParticles_)) emitCounter_ += dt * emissionRate_;
        bool first = true;
        AffineTransform nodeToWorld;
        // At 100 per second, a step of 0.025 banks 2.5: two particles are emitted and 0.5 carries
        // over to the next step.
        while (particles_.size() < static_cast<std::size_t>(totalParticles_) && emitCounter_ + kEmitSlack >= 1.0f) {
            if (first) {
                // Fetched at most once per step, and not at all when nothing is emitted.
                nodeToWorld = getNodeToWorldTransform();
                first = false;
            }
            addParticle(nodeToWorld);
            emitCounter_ -= 1.0f;
        }
        // The slack lets a bank of 0.99995 pay for a whole particle; the tiny debt is forgiven.
        if (emitCounter_ < 0) emitCounter_ = 0;
    }
    if (active_) {
        elapsed_ += dt;
        // Tested after emission, so the step that reaches the duration still emits its share.
        if (duration_ != DURATION_INFINITY && elapsed_ + kEmitSlack >= duration_) stopSystem();
    }

    // Survivors keep their order, so the newest particles keep drawing on top.
    std::size_t kept = 0;
    // Compacts in place: kept never passes i, so no unvisited particle is overwritten. Particles
    // emitted in this step age by the full dt too, and one born with zero life is dropped before
    // it can be drawn.
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        advance(p, dt);
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);

    if (autoRemoveOnFinish_ && !active_ && particles_.empty() && getParent()) {
        // Removal releases the parent's reference; the pool's keeps this alive until the frame
        // ends, since the scheduler is still inside this call.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParent();
    }
}

Vec2 ParticleSystem::getParticleDrawPosition(std::size_t index) const {
    if (index >= particles_.size()) return Vec2::ZERO;
    const Particle& p = particles_[index];
    switch (positionType_) {
        case PositionType::FREE:
            // Maps the emission point into the node's present space. If an unrotated, unscaled
            // emitter has since moved 10 to the right, its old origin maps to (-10, 0), which
            // cancels the move and leaves the particle where it was in the world.
            return p.pos + getWorldToNodeTransform().apply(p.startWorld);
        case PositionType::RELATIVE:
            return p.pos + getParentToNodeTransform().apply(p.startParent);
        case PositionType::GROUPED:
            break;
    }
    return p.pos;
}

}  // namespace engine
