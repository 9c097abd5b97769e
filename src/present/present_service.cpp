// The presentation's frame step.
//
// - Reading and drawing never change game state; the one queue taken is the
//   audio service's list of new sound events, which exists for this output.
// - Music is the looping clip a source plays; its volume follows the source
//   every frame (the game's sound setting scales it there).

#include "present/present_service.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "present/audio_output.h"
#include "present/presenter.h"

namespace sr::present {

namespace {
// Shared by the console line and the window notice, so the player reads the same words in both.
const char* const kNoSound = "No sound device found: playing without sound";
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares Presenter
// and AudioOutput, and a unique_ptr needs the full type to delete what it owns.
PresentService::PresentService() = default;
PresentService::~PresentService() = default;

// A second call replaces the presenter. With `sound` false, audio_ is left as it was, not cleared.
void PresentService::Attach(const std::filesystem::path& soundsDir, bool sound) {
    presenter_ = std::make_unique<Presenter>();
    if (World* w = World::CurrentOrNull()) presenter_->SetImageFolder(w->contentDir() / "textures");
    soundsDir_ = soundsDir;
    if (sound) {
        audio_ = std::make_unique<AudioOutput>();
        // The device's own reason is added in brackets only when it says more than the plain "no
        // sound device".
        if (!audio_->available()) {
            // Said once a run, on the console and in the window.
            static bool told = false;
            if (!told) {
                std::cerr << "stackrun: " << kNoSound;
                if (audio_->problem() != "no sound device")
                    std::cerr << " (" << audio_->problem() << ")";
                std::cerr << "\n";
            }
            told = true;
            notice_ = kNoSound;
            // Back to -1 so that AddNotice starts the message's four seconds at its first drawing,
            // not here.
            noticeShown_ = -1;
            // Comes after problem() has been read. From here a null audio_ is what tells PlayAudio
            // that there is no output.
            audio_.reset();
        }
    }
}

void PresentService::Detach() {
    presenter_.reset();
    audio_.reset();
}

// A zero or negative side makes Draw take that side from the world's screen size; the two sides
// are decided separately.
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
    // This clears ui_ before filling it, so the overlay and the notice must be added afterwards;
    // being last in the list, they lie on top.
    reader_.ReadInterface(*world, w, h, presenter_->font(), ui_);
    BuildOverlay(*world, w, h, ui_, overlay_);
    AddNotice(*world, w, h);
    presenter_->Render(scene_, ui_, w, h);
    drawnFrame_ = world->clock().frameCount;
    // Covers reading the world and issuing the GL calls; the GPU may still be working when the
    // clock is read.
    lastDrawMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void PresentService::AddNotice(World& world, int w, int h) {
    if (notice_.empty()) return;
    // Unscaled time lets the message run out even while the game's time is stopped.
    const double now = world.clock().unscaledTime;
    if (noticeShown_ < 0) noticeShown_ = now;
    const double age = now - noticeShown_;
    constexpr double kSeconds = 4;
    // A negative age means the clock went back; the message is then dropped instead of staying up
    // too long.
    if (age > kSeconds || age < 0) {
        notice_.clear();
        return;
    }
    // Full strength until 3.6 seconds, then a fade: at age 3.8 it is 0.2 / 0.4 = 0.5.
    const float fade = float(std::clamp((kSeconds - age) / 0.4, 0.0, 1.0));
    // Sizes are for a 540-pixel short side: on 1080 x 1920, k is 2 and the pill is 88 pixels high.
    const float k = float(std::min(w, h)) / 540.0f;
    const float cy = float(h) * 0.8f, halfW = std::min(float(w) * 0.46f, 240 * k);
    UiRect pill;
    pill.rect = {float(w) * 0.5f - halfW, cy - 22 * k, float(w) * 0.5f + halfW, cy + 22 * k};
    pill.color = Vec4(0.1f, 0.1f, 0.14f, 0.82f * fade);
    pill.cornerRadius = 22 * k;
    ui_.commands.push_back(pill);
    UiText t;
    t.text = notice_;
    t.box = {pill.rect.x0 + 12 * k, pill.rect.y0, pill.rect.x1 - 12 * k, pill.rect.y1};
    t.size = 20 * k;
    t.color = Vec4(1, 1, 1, fade);
    t.outlineWidth = 0;
    t.shrinkToFit = true;
    ui_.commands.push_back(std::move(t));
}

bool PresentService::drewThisFrame() const {
    World* world = World::CurrentOrNull();
    return world && drawnFrame_ == world->clock().frameCount;
}

const std::vector<DrawnText>& PresentService::drawnTexts() const {
    // The method returns a reference, so the empty answer needs storage that outlives the call.
    static const std::vector<DrawnText> none;
    return presenter_ ? presenter_->drawnTexts() : none;
}

int PresentService::drawCalls() const {
    return presenter_ ? presenter_->drawCalls() : 0;
}

void PresentService::PlayAudio(World& world) {
    auto* service = world.FindService<AudioService>();
    if (!service) return;
    // Taken before the check for a device, so the service's list is emptied even when nothing can
    // play it.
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
                // Looping decides what is music. Any other clip plays as a one-shot, which a later
                // Stop does not cut off.
                if (e.loop) {
                    audio_->PlayMusic(clipFile(e.clip), e.volume, true);
                    musicSource_ = src;
                } else {
                    audio_->PlayOneShot(clipFile(e.clip), e.volume);
                }
                break;
            case AudioEvent::Kind::Stop:
                // Only the source that holds the music can stop it: if B's loop has replaced A's,
                // a late Stop from A changes nothing.
                if (src && musicSource_.get() == src) {
                    audio_->StopMusic();
                    musicSource_ = nullptr;
                }
                break;
        }
    }
    if (auto* music = static_cast<AudioSource*>(musicSource_.get())) {
        // A muted or inactive source sets the volume to 0 without stopping the track, so it can be
        // heard again later.
        audio_->SetMusicVolume(music->mute || !music->isActiveAndEnabled() ? 0 : music->volume);
    } else if (musicSource_.id()) {
        audio_->StopMusic();  // the music's source is gone
        musicSource_ = nullptr;
    }
    audio_->Update();
}

}  // namespace sr::present
