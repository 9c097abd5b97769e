#pragma once
// The presentation's part in the frame: at the world's Present step it reads
// the scene and the interface, draws them, and starts the sounds the frame
// asked for. Attached only while a window or an off-screen picture exists.

#include <filesystem>
#include <memory>

#include "engine/world.h"
#include "present/frame.h"
#include "present/overlay.h"
#include "present/scene_reader.h"

namespace sr::present {

class Presenter;
class AudioOutput;

class PresentService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Presentation;
    PresentService();
    ~PresentService() override;

    // Needs a current GL context. Sound only when `sound` and a device exists.
    void Attach(const std::filesystem::path& soundsDir, bool sound);
    // Releases the GL objects (the context must still be current).
    void Detach();
    bool attached() const { return presenter_ != nullptr; }
    void SetTarget(int width, int height);

    void Present() override;
    // Reads and draws now, into whatever framebuffer is bound.
    void Draw();

    bool drewThisFrame() const;
    double lastDrawMs() const { return lastDrawMs_; }
    int drawCalls() const;
    // Where the last drawing put each text (empty before the first).
    const std::vector<DrawnText>& drawnTexts() const;
    int meshInstances() const { return int(scene_.opaque.size() + scene_.transparent.size()); }
    const SceneView& scene() const { return scene_; }
    const UiFrame& ui() const { return ui_; }
    // Where the overlays were last drawn (the window routes touches by it).
    const OverlayLayout& overlay() const { return overlay_; }

private:
    void PlayAudio(World& world);
    // A short message from the window itself (no sound device), shown for a
    // few seconds over the game.
    void AddNotice(World& world, int width, int height);

    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<AudioOutput> audio_;
    std::filesystem::path soundsDir_;
    SceneReader reader_;
    SceneView scene_;
    UiFrame ui_;
    OverlayLayout overlay_;
    int width_ = 0, height_ = 0;
    int64_t drawnFrame_ = -1;
    double lastDrawMs_ = 0;
    Ref<Object> musicSource_;
    std::string notice_;
    double noticeShown_ = -1;  // unscaled seconds; -1 until first drawn
};

}  // namespace sr::present
