// The heads-up display.
//
// - Counters roll toward a changed value after `Delay` seconds, over 1 s of
//   frame time whatever `Speed` is; the settled value is shared process-wide.

#include "ui/hud.h"

#include <charconv>

#include "engine/camera/camera.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"

namespace sr {

SR_COMPONENT(UIUpdate);
SR_COMPONENT(LevelId_Text);
SR_COMPONENT(MoveUi);

namespace {
void SetText(const Ref<Text>& label, const std::string& s) {
    if (label) label->text = s;
}
std::string Short(int v) {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Sortrn(v) : GameData::Sortrn(v);
}
}  // namespace

// ---- UIUpdate -------------------------------------------------------------------------

void UIUpdate::Describe(TypeInfo<UIUpdate>& t) {
    t.field("TextType", &UIUpdate::TextType)
        .field("Text", &UIUpdate::Text_)
        .field("Delay", &UIUpdate::Delay)
        .field("Speed", &UIUpdate::Speed)
        .field("SetOnInit", &UIUpdate::SetOnInit)
        .method("coinUpdate", &UIUpdate::coinUpdate);
}

// The coin label starts from the last settled value, not the current balance, so a change since
// then still rolls in after the wait.
void UIUpdate::OnEnable() {
    oldScore = 0;
    if (TextType == textEnum::Score)
        SetText(Text_, std::to_string(oldScore));
    else if (TextType == textEnum::coins)
        SetText(Text_, Short(oldvalue));
    d = Delay;
}

void UIUpdate::Update() {
    if (TextType == textEnum::Score)
        ValueUpdate(GameData::Score());
    else if (TextType == textEnum::coins)
        ValueUpdate(GameData::Coins());
}

// t is the roll's elapsed time and oldvalue its start. A target that changes midway keeps both, so
// the number heads for the new one without a second wait. From 100 to 200 with Speed 1, the label
// shows 150 at t = 0.5; with Speed 2 it shows 200 there, but settles only at t = 1.
void UIUpdate::ValueUpdate(int target) {
    if (target == oldvalue) return;
    if (d > 0) {
        d -= Time::deltaTime();
        return;
    }
    if (t > 1) return;
    t += Time::deltaTime();
    float f = math::Clamp01(t * Speed);
    // Subtracting as floats keeps a wide span from overflowing int.
    int shown = int(float(oldvalue) + (float(target) - float(oldvalue)) * f);
    SetText(Text_, Short(shown));
    if (t >= 1) {
        t = 0;
        oldvalue = target;
        // Writes the exact integer, since floats round large values.
        SetText(Text_, Short(target));
        d = Delay;
    }
}

// A call during a roll makes the number on the label the new start. The whole text must parse:
// "250" gives 250, an empty label or one with a suffix gives 0.
void UIUpdate::coinUpdate(int value) {
    GameData::Coins(value);
    GameData::Score(value);
    if (t != 0) {
        t = 0;
        int parsed = 0;
        const std::string s = Text_ ? Text_->text : std::string();
        auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
        oldvalue = (r.ec == std::errc() && r.ptr == s.data() + s.size()) ? parsed : 0;
    }
}

// ---- LevelId_Text ---------------------------------------------------------------------

void LevelId_Text::Describe(TypeInfo<LevelId_Text>& t) {
    t.field("offset", &LevelId_Text::offset)
        .field("PreString", &LevelId_Text::PreString)
        .field("txt", &LevelId_Text::txt);
}

// Pads to two digits: visible id 8 with offset 0 gives "09", id 9 gives "10".
void LevelId_Text::OnEnable() {
    const int64_t n = int64_t(GameData::VisibleLevelId()) + offset + 1;
    SetText(txt, n > 9 ? PreString + std::to_string(n) : PreString + "0" + std::to_string(n));
}

// ---- MoveUi ---------------------------------------------------------------------------

void MoveUi::Describe(TypeInfo<MoveUi>& t) {
    t.field("TargetPostion", &MoveUi::TargetPostion)
        .field("delay", &MoveUi::delay)
        .field("curve", &MoveUi::curve);
}

// The first enable records the start position; later ones return to it, so a replay does not begin
// where the last move ended.
void MoveUi::OnEnable() {
    if (flag)
        transform().SetPosition(initPos);
    else
        initPos = transform().position();
    flag = true;
    StartRoutine(Move());
}

Routine MoveUi::Move() {
    float t = 0;
    co_await WaitForSeconds(delay);
    while (t < 1) {
        t += Time::deltaTime();
        // The target is read every frame, so a moving one is followed; the unclamped lerp lets the
        // curve overshoot it.
        if (TargetPostion)
            transform().SetPosition(
                math::LerpUnclamped(initPos, TargetPostion->position(), curve.Evaluate(t)));
        co_await NextFrame();
    }
}

}  // namespace sr
