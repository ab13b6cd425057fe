/*
 * Draws scene nodes into window-sized render textures and has the renderer carry the drawing out
 * inside the same call. One texture, canvas_, is made by Build and stays in the scene; VisitMask
 * adds a cover to it, BrushStroke and Bite draw single sprites into it, and DrawDishForEating puts
 * the dish there. All of these go through Draw, which does nothing until Build has succeeded.
 * TakePhoto and LoadPhoto are static and never touch canvas_: one writes the level to a file, the
 * other puts such a file on a sprite.
 */
#include "common/DecorationCanvas.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "shell/ScreenAdapt.h"
#include "shell/SettingPanel.h"

using namespace engine;

namespace {

// TakePhoto subtracts this and later adds it back; with two different values the panel layer would
// drift at every photo.
constexpr float kPhotoPanelDrop = 500;

RenderTexture* WindowSizedTexture(DepthStencil depthStencil = DepthStencil::None) {
    const Size win = Director::getInstance()->getWinSize();
    return RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height), PixelFormat::RGBA8888,
                                 depthStencil);
}

void RenderAtOnce() { Renderer::shared()->render(); }

}  // namespace

bool DecorationCanvas::Build(Node* parent, int z, int tag, DepthStencil depthStencil) {
    canvas_ = WindowSizedTexture(depthStencil);
    // canvas_ is reset for a null parent too, since no node would own the texture; Draw and Bite
    // then do nothing.
    if (!canvas_ || !parent) {
        log("DecorationCanvas: cannot make the canvas");
        canvas_ = nullptr;
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    // The position is the texture's centre: in a 640 x 960 window, (320, 480) makes it cover the
    // window exactly.
    canvas_->setPosition(win.width / 2, win.height / 2);
    parent->addChild(canvas_, z, tag);
    return true;
}

void DecorationCanvas::Draw(const std::vector<Node*>& nodes) {
    if (!canvas_) return;
    // begin keeps what the texture already holds, which is how covers, strokes and bites add up
    // over many calls.
    canvas_->begin();
    for (Node* node : nodes)
        if (node) node->visit();
    canvas_->end();
    RenderAtOnce();
}

void DecorationCanvas::VisitMask(Node* level, Node* cover, Node* shadow) {
    CaptureScaleResetBefore(level);
    if (shadow) shadow->setVisible(false);
    Draw({cover});
    CaptureScaleResetAfter(level);
    // The shadow ends up visible whatever it was before, so pass null for one that must stay
    // hidden.
    if (shadow) shadow->setVisible(true);
}

void DecorationCanvas::VisitMask(Node* level, const std::vector<Node*>& covers) {
    CaptureScaleResetBefore(level);
    Draw(covers);
    CaptureScaleResetAfter(level);
}

bool DecorationCanvas::BrushStroke(Sprite* brush, Vec2 point, const Node* coat) {
    if (!brush) return false;
    brush->setPosition(point);
    // The boxes are compared as they are, each in its own parent's space, so brush and coat need
    // parents with the same coordinates. Transparent corners count as touching.
    if (!coat || !brush->getBoundingBox().intersectsRect(coat->getBoundingBox())) return false;
    Draw({brush});
    return true;
}

bool DecorationCanvas::BrushSound(Node* level, ParticleSystemQuad* magic) {
    if (!level || level->getNumberOfRunningActions() > 0) return false;
    if (magic) magic->resetSystem();
    // The delay only keeps the level's action count above zero, which refuses further calls until
    // it ends.
    level->runAction(DelayTime::create(kBrushSoundSeconds));
    Audio::getInstance()->playEffect("brush.mp3");
    return true;
}

void DecorationCanvas::Bite(Vec2 point, float scale) {
    if (!canvas_) return;
    Sprite* bite = Sprite::create("whitedot.png");
    if (!bite) return;
    // This blend multiplies the canvas by one minus the dot's alpha: at alpha 1 nothing is left,
    // at 0.25 three quarters remain.
    bite->setBlendFunc(kEraseBlend);
    bite->setPosition(point);
    bite->setScale(scale);
    Draw({bite});
}

void DecorationCanvas::DrawDishForEating(Node* level, const std::vector<Node*>& dish) {
    CaptureScaleResetBefore(level);
    Draw(dish);
    CaptureScaleResetAfter(level);
    // Hiding must follow the drawing, since hidden nodes draw nothing. From here on one bite cuts
    // through all layers of the dish.
    for (Node* node : dish)
        if (node && node != canvas_) node->setVisible(false);
}

bool DecorationCanvas::TakePhoto(Node* level, SettingPanel* overlay, const std::vector<Node*>& hide, Node* panelLayer,
                                 const std::string& file, const std::vector<Node*>& leaveHidden) {
    return TakePhoto(level, overlay, hide, panelLayer, file, leaveHidden, KeptSurface{});
}

bool DecorationCanvas::TakePhoto(Node* level, SettingPanel* overlay, const std::vector<Node*>& hide, Node* panelLayer,
                                 const std::string& file, const std::vector<Node*>& leaveHidden,
                                 const KeptSurface& keep) {
    // Cleared before the first return, so the caller never keeps a pointer from an earlier photo
    // when no surface is made.
    if (keep.surface) *keep.surface = nullptr;
    if (!level) return false;
    CaptureScaleResetBefore(level);
    // The snapshot is read back by name: the cache must not hand out the previous one.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    RenderTexture* photo = WindowSizedTexture(keep.depthStencil);
    if (photo) {
        const Size win = Director::getInstance()->getWinSize();
        photo->setPosition(win.width / 2, win.height / 2);
        // Kept in the layer it is drawn from, it is still empty while drawn and adds nothing.
        if (keep.parent) {
            keep.parent->addChild(photo, keep.z);
            // Handed out only when a parent holds the surface; a pointer to the temporary one
            // would outlive it.
            if (keep.surface) *keep.surface = photo;
        }
        if (overlay) overlay->HideSettingPanel();
        for (const std::vector<Node*>* nodes : {&hide, &leaveHidden})
            for (Node* node : *nodes)
                if (node) node->setVisible(false);
        if (panelLayer) panelLayer->setPositionY(panelLayer->getPositionY() - kPhotoPanelDrop);

        photo->begin();
        level->visit();
        photo->end();
        RenderAtOnce();
    }
    // Runs without a surface as well, so the level leaves its capture state before the early
    // return.
    CaptureScaleResetAfter(level);
    if (!photo) {
        log("TakeCandyPhoto: cannot make the photo surface; %s not written", file.c_str());
        return false;
    }
    // The scene is restored before the file is written, so a failed save does not leave the level
    // without its controls.
    if (overlay) overlay->ShowSettingPanel();
    for (Node* node : hide)
        if (node) node->setVisible(true);
    if (panelLayer) panelLayer->setPositionY(panelLayer->getPositionY() + kPhotoPanelDrop);

    if (!photo->saveToFile(file, true)) {
        log("TakeCandyPhoto: could not save %s; the candy keeps its cover", file.c_str());
        return false;
    }
    return true;
}

bool DecorationCanvas::LoadPhoto(Sprite* base, const std::string& file, Vec2 position) {
    if (!base) return false;
    const std::string path = FileUtils::getInstance()->getWritablePath() + file;
    if (!FileUtils::getInstance()->isFileExist(path)) {
        log("SecondTimeVisitMask: %s is missing; the candy keeps its cover", path.c_str());
        return false;
    }
    // Loading through the cache first finds an unreadable file while the sprite is still
    // unchanged.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) {
        log("SecondTimeVisitMask: %s is unreadable; the candy keeps its cover", path.c_str());
        return false;
    }
    base->setTexture(path);  // by name, so its rect follows the snapshot's size
    base->setPosition(position);
    return true;
}
