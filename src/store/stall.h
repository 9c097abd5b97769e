#pragma once
// A stall of the store: garments on display, restocked by the player from
// the bags in hand, one customer at a time taking one garment each. Its
// stock is saved in its own save file.

#include <vector>

#include "persistence/data_base.h"

namespace sr {

class Text;

class Stall : public DataBase {
public:
    struct DataToSave {
        int totalItems = 0;    // capacity
        int CurrentItems = 0;  // stock
        float delay = 1.0f;    // seconds between two garments the player unloads
        static void Describe(TypeInfo<DataToSave>& t);
    };

    DataToSave data;  // designer-set; replaced by the saved record
    bool Unlocked = false;
    Ref<GameObject> EmptySign;  // shown while the stock is 0 or less
    Ref<Text> remainingTxt;     // "stock/capacity"
    bool IsDealingCustomer = false;
    std::vector<Ref<GameObject>> AllObjs;  // garments on display
    int clothIndex = 0;                    // the outfit a customer of this stall gets

    void ReadData();
    void saveData();
    // Stock += count; refreshes the garments, the label and the empty sign; saves.
    void UpdateItems(int count);
    // Stock left, no customer expected, and unlocked.
    bool IsAvailable() const;

    static void Describe(TypeInfo<Stall>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Routine Addition();
    void ShowLabel(bool show);
};

}  // namespace sr
