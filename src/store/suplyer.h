#pragma once
// The supplier: while the player stands in its volume it fills one garment
// bag every TimeToRefill seconds into the player's hands, up to the hands'
// limit, with a bar for the bag being filled and a "carried/limit" label.

#include "engine/engine.h"

namespace sr {

class Text;
class Image;

class Suplyer : public Behaviour {
public:
    float TimeToRefill = 1;  // seconds to fill one bag
    Ref<Text> RemainingTxt;  // "carried/limit"
    Ref<Image> FillBar;      // progress of the bag being filled

    static void Describe(TypeInfo<Suplyer>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Routine SupplyObject();
    void Label();
};

}  // namespace sr
