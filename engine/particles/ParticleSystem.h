#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/particles/EmitterConfig.h"

namespace engine {

// An emitter and its live particles. It simulates only while it is in a running, unpaused
// tree (it updates through the scheduler), and draws nothing itself: ParticleSystemQuad does.
// Random draws come from its own seeded engine, so the game's shared Random is untouched and
// a seeded run repeats exactly.
class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    // Where live particles stay when the emitter moves: FREE keeps them where they were
    // emitted in the world, RELATIVE where they were emitted in the parent, GROUPED moves them
    // with the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr uint32_t DEFAULT_SEED = 0x5eed0001u;

    struct Particle {
        Vec2 pos;  // in the emitter's own space, before the position type's correction
        // The emitter's origin at emission, in world space (FREE) and in the parent (RELATIVE).
        Vec2 startWorld, startParent;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees, clockwise
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0;  // radians, radians per second
        float radius = 0, deltaRadius = 0;
    };

    // --- life cycle ---------------------------------------------------------------------------
    // Starts emitting again from the beginning; live particles are dropped.
    void resetSystem();
    // Stops emitting; live particles live out their lives.
    void stopSystem();
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] int getParticleCount() const { return static_cast<int>(particles_.size()); }
    [[nodiscard]] const std::vector<Particle>& getParticles() const { return particles_; }
    // Where particle i draws, in this node's own space (the position type applied).
    [[nodiscard]] Vec2 getParticleDrawPosition(std::size_t index) const;
    // When on, the system removes itself from its parent once stopped and empty.
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    void setSeed(uint32_t seed);
    [[nodiscard]] uint32_t getSeed() const { return seed_; }

    // --- emitter ------------------------------------------------------------------------------
    void setDuration(float seconds) { duration_ = seconds < 0 ? DURATION_INFINITY : seconds; }
    [[nodiscard]] float getDuration() const { return duration_; }
    [[nodiscard]] float getElapsed() const { return elapsed_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond > 0 ? perSecond : 0; }
    [[nodiscard]] float getEmissionRate() const { return emissionRate_; }
    // Shrinking below the live count drops the newest particles.
    void setTotalParticles(int total);
    [[nodiscard]] int getTotalParticles() const { return totalParticles_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    [[nodiscard]] PositionType getPositionType() const { return positionType_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    [[nodiscard]] Mode getEmitterMode() const { return mode_; }
    void setSourcePosition(Vec2 p) { sourcePosition_ = p; }
    [[nodiscard]] Vec2 getSourcePosition() const { return sourcePosition_; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    [[nodiscard]] Vec2 getPosVar() const { return posVar_; }

    // --- particles ----------------------------------------------------------------------------
    void setLife(float s) { life_ = s; }
    [[nodiscard]] float getLife() const { return life_; }
    void setLifeVar(float s) { lifeVar_ = s; }
    [[nodiscard]] float getLifeVar() const { return lifeVar_; }
    void setAngle(float degrees) { angle_ = degrees; }
    [[nodiscard]] float getAngle() const { return angle_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    [[nodiscard]] float getAngleVar() const { return angleVar_; }
    void setStartSize(float s) { startSize_ = s; }
    [[nodiscard]] float getStartSize() const { return startSize_; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    [[nodiscard]] float getStartSizeVar() const { return startSizeVar_; }
    void setEndSize(float s) { endSize_ = s; }
    [[nodiscard]] float getEndSize() const { return endSize_; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    [[nodiscard]] float getEndSizeVar() const { return endSizeVar_; }
    void setStartColor(Color4F c) { startColor_ = c; }
    [[nodiscard]] Color4F getStartColor() const { return startColor_; }
    void setStartColorVar(Color4F c) { startColorVar_ = c; }
    [[nodiscard]] Color4F getStartColorVar() const { return startColorVar_; }
    void setEndColor(Color4F c) { endColor_ = c; }
    [[nodiscard]] Color4F getEndColor() const { return endColor_; }
    void setEndColorVar(Color4F c) { endColorVar_ = c; }
    [[nodiscard]] Color4F getEndColorVar() const { return endColorVar_; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    [[nodiscard]] float getStartSpin() const { return startSpin_; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    [[nodiscard]] float getStartSpinVar() const { return startSpinVar_; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    [[nodiscard]] float getEndSpin() const { return endSpin_; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    [[nodiscard]] float getEndSpinVar() const { return endSpinVar_; }

    // Gravity mode.
    void setGravity(Vec2 g) { gravity_ = g; }
    [[nodiscard]] Vec2 getGravity() const { return gravity_; }
    void setSpeed(float s) { speed_ = s; }
    [[nodiscard]] float getSpeed() const { return speed_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    [[nodiscard]] float getSpeedVar() const { return speedVar_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    [[nodiscard]] float getRadialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    [[nodiscard]] float getRadialAccelVar() const { return radialAccelVar_; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    [[nodiscard]] float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    [[nodiscard]] float getTangentialAccelVar() const { return tangentialAccelVar_; }

    // Radius mode: particles circle the source, their radius going from start to end.
    void setStartRadius(float r) { startRadius_ = r; }
    [[nodiscard]] float getStartRadius() const { return startRadius_; }
    void setStartRadiusVar(float r) { startRadiusVar_ = r; }
    [[nodiscard]] float getStartRadiusVar() const { return startRadiusVar_; }
    void setEndRadius(float r) { endRadius_ = r; }
    [[nodiscard]] float getEndRadius() const { return endRadius_; }
    void setEndRadiusVar(float r) { endRadiusVar_ = r; }
    [[nodiscard]] float getEndRadiusVar() const { return endRadiusVar_; }
    void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    [[nodiscard]] float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }
    [[nodiscard]] float getRotatePerSecondVar() const { return rotatePerSecondVar_; }

    // --- node ---------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    // One simulation step: emission, then every particle ages and moves by dt.
    void update(float dt) override;

protected:
    ParticleSystem() = default;
    bool initWithTotalParticles(int total);
    void applyConfig(const EmitterConfig& config);

private:
    void addParticle(const AffineTransform& nodeToWorld);
    void advance(Particle& p, float dt) const;
    // Uniform in [-1, 1], from the system's own engine.
    float random11();

    std::vector<Particle> particles_;
    int totalParticles_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float duration_ = DURATION_INFINITY;
    float elapsed_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    uint32_t seed_ = DEFAULT_SEED;
    std::mt19937 rng_{DEFAULT_SEED};

    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    Vec2 sourcePosition_, posVar_;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0;
    float endSize_ = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar_ = 0;
    Color4F startColor_{1, 1, 1, 1}, startColorVar_{0, 0, 0, 0};
    Color4F endColor_{1, 1, 1, 1}, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0;
    float endSpin_ = 0, endSpinVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startRadius_ = 0, startRadiusVar_ = 0;
    float endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
};

}  // namespace engine
