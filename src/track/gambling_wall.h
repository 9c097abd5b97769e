#pragma once
// The gambling wall: the run stops, the carried cash drains over at most 5 s
// onto the side the character faces, a gambling object plays a random
// outcome, the winning side pays twice its stake as a cash pile on the track,
// and an emoji judges how well the stake was placed.

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui/sprite.h"
#include "feedback/feedback.h"
#include "game/data/game_enums.h"

namespace sr {

class Animator;
class CashController;
class Collider;
class SpriteRenderer;
class Text;
class GamblingPickable;

// Designer data of a side; nothing reads it.
struct WonStatement {
    Color clr;
    std::string line;
    static void Describe(TypeInfo<WonStatement>& t) {
        t.field("clr", &WonStatement::clr).field("line", &WonStatement::line);
    }
};

// One outcome of a gambling object.
struct GamblingSides {
    GamblingTypes type = GamblingTypes::A;
    int XValue = 0;             // designer value; nothing reads it
    Ref<GamblingPickable> Obj;  // the spawned side display
    Color clr{1, 1, 1, 1};      // panel colour
    std::string name;           // caption
    WonStatement WS;
    Sprite Icon;  // optional
    static void Describe(TypeInfo<GamblingSides>& t);
};

// The roulette, chess board, coin flip, dice or basketball game of a wall.
class GamblingObj : public Behaviour {
public:
    GamblingSides LeftSide, RightSide;
    GamblingSides winnerSide;
    Ref<Animator> Anim;
    Ref<GameObject> CameraView;  // close-up viewpoint, active while the outcome plays
    Ref<CashController> Reward;  // the reward pile (with a Pickable beside it)
    bool CanSwitchSide = false;
    bool AutoRotate = false;
    float AnimTime = 0;  // seconds; 0: the length of the clip playing
    int AnimCount = 1;   // outcome variants per side: states A1 ... An, B1 ... Bn
    GamblingSides tempSide;

    // Removes the side displays, draws the side order, moves the camera view
    // and the reward pile to the wall, and draws a yaw when AutoRotate is set.
    void _Reset();
    // Exchanges the sides when CanSwitchSide is set.
    void SwitchSides();

    static void Describe(TypeInfo<GamblingObj>& t);
};

// A side display: the stake, its pile of bills, caption and result.
class GamblingPickable : public Behaviour {
public:
    GamblingTypes type = GamblingTypes::A;
    int _value = 0;
    Ref<CashController> Cash;
    Color clr{1, 1, 1, 1};
    std::string _name;
    Ref<Text> Txt, Name, Status;
    Ref<SpriteRenderer> Img, icon, Arrow;

    // The stake. Setting it shows "$" and the abbreviated amount and makes the
    // stake pile follow.
    int XValue() const { return _value; }
    void XValue(int value);
    void Setup();

    static void Describe(TypeInfo<GamblingPickable>& t);
};

// A settled bet's emoji, shown over the run's statements by the screens
// (a game event); they hand the spawned effect back through `shown`. With no
// screen listening, the wall shows it where it is.
struct BetEmoji {
    ParticleType emoji;
    std::function<void(GameObject*)> shown;
};

class GamblingWall : public Behaviour {
public:
    Ref<GamblingObj> _GamblingObj;
    Ref<GameObject> g_o, h_a;  // designer slots; nothing reads them
    PickableTypes ObjType = PickableTypes::Rullet;
    Vec3 StandingPosition{0, 0, 0};
    Ref<Animator> HelpAnim;
    AnimationCurve behavior;  // easing of the gambling object's exit
    int winer = 0;            // 0: LeftSide won, 1: RightSide
    Quat targetRotation{1, 0, 0, 0};
    Ref<GameObject> tempParticles;

    // Builds the wall from the registry's templates (before the first frame).
    void Setup();
    // Destroys what Setup built.
    void _Reset();
    Routine redusingMoney();
    Routine onSpendAllMoney();
    void Emojies();
    static float fixAngle(float angle) { return angle <= 180 ? angle : angle - 360; }
    // The bet's rules, shared with the level analyser: the drain's progress
    // per second for a hand of `initCash` (it lasts min(5, initCash / 30) s;
    // infinite for an empty hand), and what the winning side pays for its
    // stake (twice it; a stake under 1 fails the level).
    static double BetRate(int initCash);
    static double BetSeconds(int initCash);
    static int RewardFor(int winnerStake);
    void FindPrefeb() {}

    // The verdict on how the stakes were placed (winner 0: left, 1: right).
    static ParticleType EmojiFor(int winner, int left, int right);

    static void Describe(TypeInfo<GamblingWall>& t);

private:
    // Puts "<left> $<stake>" over "<right> $<stake>" on the level's result banner.
    static void ShowStakes(GamblingObj& g);

protected:
    void Start() override;
    // A wall not yet reached is built again with the new values.
    bool ApplyContentChange(const Component& fresh, const std::vector<const FieldDesc*>& changed,
                            CloneContext& map) override;
    void OnTriggerEnter(Collider& other) override;
    // A revived runner standing in the volume starts the bet it missed.
    void OnTriggerStay(Collider& other) override;
};

}  // namespace sr
