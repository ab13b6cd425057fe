#pragma once

#include <functional>

namespace engine {
class Node;
class ParticleSystemQuad;
}  // namespace engine
class PraiseVoice;
class SettingPanel;

// The way out of a decoration phase: eat mode, then the level end through the overlay.
namespace LevelEnd {

// The panel layer leaves by (0, -800) in 0.5 s with an overshooting ease-out; then "tap to
// eat.mp3" plays and `eatModeOn` runs.
void StartEating(engine::Node* panelLayer, std::function<void()> eatModeOn);

// The overlay opens with its home button pulsing (both skipped, with a log line, when the
// level has no overlay); eat mode ends; "cheer.mp3", the confetti and the praise voice.
void Finish(SettingPanel* overlay, bool& eatMode, engine::ParticleSystemQuad* confetti, PraiseVoice& praise);

}  // namespace LevelEnd
