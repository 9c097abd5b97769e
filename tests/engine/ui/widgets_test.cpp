// Widgets as content declares them: fill clamping, sprites, input fields and
// the drawing order the window gets.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

class WidgetsTest : public test::WorldTest {};

TEST_F(WidgetsTest, FillAmountAlwaysReadsBetweenZeroAndOne) {
    LoadSceneJson(R"({"objects": [{"name": "Bar", "components": [
        {"type": "RectTransform"},
        {"type": "Image", "imageType": "Filled", "fillAmount": 3, "sprite": "bar"}]}]})");
    Image& img = *Find("Bar").GetComponent<Image>();
    // Exact comparison is right here, because a clamped value is the bound itself and not the
    // result of arithmetic.
    EXPECT_EQ(img.fillAmount(), 1.0f) << "content value above 1";
    EXPECT_EQ(img.sprite, Sprite("bar"));

    struct Case {
        float set, want;
    };
    // NaN is the case a plain clamp misses: it compares false with both bounds and would pass
    // through unchanged. It has to end up as 0.
    for (Case c : {Case{-0.5f, 0}, Case{0.3f, 0.3f}, Case{1.7f, 1}, Case{NAN, 0}}) {
        img.SetFillAmount(c.set);
        EXPECT_EQ(img.fillAmount(), c.want) << "set " << c.set;
    }
    // The percentage label of the unlock bar reads the clamped fill.
    img.SetFillAmount(1.2f);
    EXPECT_EQ(int(img.fillAmount() * 100), 100);
}

TEST_F(WidgetsTest, ContentMistakesInWidgetsAreReportedWithThePath) {
    std::string e = LoadError(R"({"objects": [{"name": "Icon", "components": [
        {"type": "Image", "sprite": 7}]}]})");
    // The path counts from zero: first object, its first component, then the key at fault.
    EXPECT_NE(e.find("/objects/0/components/0/sprite"), std::string::npos) << e;
    EXPECT_NE(e.find("a sprite name or null"), std::string::npos) << e;

    e = LoadError(R"({"objects": [{"name": "Label", "components": [
        {"type": "Text", "alignment": "Middle"}]}]})");
    // The content says only "Middle", so "MiddleCenter" can come only from the message, which has
    // to offer valid names.
    EXPECT_NE(e.find("MiddleCenter"), std::string::npos) << e;
}

TEST_F(WidgetsTest, InputFieldCutsAtTheLimitAndReportsEachChangeOnce) {
    GameObject& g = world().CreateObject("Review");
    auto& field = g.AddComponent<InputField>();
    int changes = 0;
    field.onValueChanged.AddListener([&] { ++changes; });
    field.characterLimit = 5;

    // é takes two bytes, so a cut after five bytes would leave "héll" instead of "héllo".
    field.SetText("héllo wörld");  // characters, not bytes, count
    EXPECT_EQ(field.text(), "héllo");
    EXPECT_EQ(changes, 1);
    field.SetText("héllo!");  // cut to the same text: no change
    EXPECT_EQ(changes, 1);
    field.Backspace();  // removes the whole last character
    field.Backspace();
    field.Backspace();
    // The fourth call reaches é and must take both of its bytes; removing one would leave broken
    // UTF-8 behind the h.
    field.Backspace();
    EXPECT_EQ(field.text(), "h");
    field.Backspace();
    field.Backspace();  // nothing left: no change
    EXPECT_EQ(field.text(), "");
    // One change from the first SetText, four from the Backspace calls down to "h" and one for the
    // "h" itself. The cut to the same text and the Backspace on an empty field add nothing.
    EXPECT_EQ(changes, 6);
    // Six characters are appended to an empty field, so the limit drops the x. The five kept take
    // ten bytes, which shows that Append counts characters as SetText does.
    field.Append("äöüßéx");
    EXPECT_EQ(field.text(), "äöüßé");
}

TEST_F(WidgetsTest, DrawListFollowsCanvasOrderAndTintsButtons) {
    // Top comes first in the content but has sorting order 5, so its Popup must be drawn after
    // everything in Hud. Within Hud, siblings keep their content order, a parent comes before its
    // children, and the inactive object is left out.
    LoadSceneJson(R"({"objects": [
      {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}],
       "children": [{"name": "Popup", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": [
         {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 0, 0, 1]}]},
         {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Button", "interactable": false, "disabledColor": [0.5, 0.5, 0.5, 0.5]}],
          "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Play"}]}]},
         {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
    std::vector<UiDrawItem> items;
    world().Service<UiService>().CollectDrawList(items);
    std::vector<std::string> order;
    for (auto& i : items) order.push_back(i.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Btn", "Label", "Popup"}));
    // An assert and not an expect: the lines below index into the list and must not run if it is
    // too short.
    ASSERT_EQ(items.size(), 4u);
    // Btn's Image sets no colour of its own, so the grey can come only from the disabledColor of
    // the Button beside it.
    EXPECT_EQ(items[1].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(items[2].text->text, "Play");
}

TEST_F(WidgetsTest, SpriteRenderersAreListedWhileEnabled) {
    GameObject& a = world().CreateObject("PricePanel");
    auto& sr = a.AddComponent<SpriteRenderer>();
    sr.sprite = Sprite("price");
    auto& ui = world().Service<UiService>();
    EXPECT_EQ(ui.spriteRenderers(), std::vector<SpriteRenderer*>{&sr});
    a.SetActive(false);
    EXPECT_TRUE(ui.spriteRenderers().empty());
    a.SetActive(true);
    // The object is active again at this point, so only the disabled component can empty the list.
    // Without the reactivation this check would pass for the wrong reason.
    sr.SetEnabled(false);
    EXPECT_TRUE(ui.spriteRenderers().empty());
}

}  // namespace
}  // namespace sr
