// The presentation's frame step.
//
// - Reading and drawing never change game state; the one queue taken is the
//   audio service's list of new sound events, which exists for this output.
// - Music is the looping clip a source plays; its volume follows the source
//   every frame (the game's sound setting scales it there).

#include "present/present_service.h"

#include <chrono>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "present/audio_output.h"
#include "present/presenter.h"

namespace sr::present {

PresentService::PresentService() = default;
PresentService::~PresentService() = default;

void PresentService::Attach(const std::filesystem::path& soundsDir, bool sound) {
    presenter_ = std::make_unique<Presenter>();
    if (World* w = World::CurrentOrNull()) presenter_->SetImageFolder(w->contentDir() / "textures");
    soundsDir_ = soundsDir;
    if (sound) {
        audio_ = std::make_unique<AudioOutput>();
        if (!audio_->available()) {
            Debug::Log("sound is off: " + audio_->problem());
            audio_.reset();
        }
    }
}

void PresentService::Detach() {
    presenter_.reset();
    audio_.reset();
}

void PresentService::SetTarget(int width, int height) {
    width_ = width;
    height_ = height;
}

void PresentService::Present() {
    if (!presenter_) return;
    Draw();
    if (World* w = World::CurrentOrNull()) PlayAudio(*w);
}

void PresentService::Draw() {
    World* world = World::CurrentOrNull();
    if (!presenter_ || !world) return;
    auto t0 = std::chrono::steady_clock::now();
    int w = width_ > 0 ? width_ : world->screenWidth();
    int h = height_ > 0 ? height_ : world->screenHeight();
    reader_.ReadScene(*world, w, h, scene_);
    reader_.ReadInterface(*world, w, h, presenter_->font(), ui_);
    BuildOverlay(*world, w, h, ui_, overlay_);
    presenter_->Render(scene_, ui_, w, h);
    drawnFrame_ = world->clock().frameCount;
    lastDrawMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool PresentService::drewThisFrame() const {
    World* world = World::CurrentOrNull();
    return world && drawnFrame_ == world->clock().frameCount;
}

const std::vector<DrawnText>& PresentService::drawnTexts() const {
    static const std::vector<DrawnText> none;
    return presenter_ ? presenter_->drawnTexts() : none;
}

int PresentService::drawCalls() const {
    return presenter_ ? presenter_->drawCalls() : 0;
}

void PresentService::PlayAudio(World& world) {
    auto* service = world.FindService<AudioService>();
    if (!service) return;
    std::vector<AudioEvent> events = service->TakeNewEvents();
    if (!audio_) return;
    auto clipFile = [&](const AudioClipPtr& clip) { return soundsDir_ / (clip->name + ".wav"); };
    for (const AudioEvent& e : events) {
        AudioSource* src = e.source.get();
        switch (e.kind) {
            case AudioEvent::Kind::OneShot:
                if (e.clip) audio_->PlayOneShot(clipFile(e.clip), e.volume);
                break;
            case AudioEvent::Kind::Play:
                if (!e.clip) break;
                if (e.loop) {
                    audio_->PlayMusic(clipFile(e.clip), e.volume, true);
                    musicSource_ = src;
                } else {
                    audio_->PlayOneShot(clipFile(e.clip), e.volume);
                }
                break;
            case AudioEvent::Kind::Stop:
                if (src && musicSource_.get() == src) {
                    audio_->StopMusic();
                    musicSource_ = nullptr;
                }
                break;
        }
    }
    if (auto* music = static_cast<AudioSource*>(musicSource_.get())) {
        audio_->SetMusicVolume(music->mute || !music->isActiveAndEnabled() ? 0 : music->volume);
    } else if (musicSource_.id()) {
        audio_->StopMusic();  // the music's source is gone
        musicSource_ = nullptr;
    }
    audio_->Update();
}

}  // namespace sr::present
