#pragma once
#include "framework/widgets/CheckboxListener.h"
#include "src/game/editor/PropertyBase.h"
#include "src/game/editor/ValEditorBase.h"

#include <memory>

namespace Quib {

class Checkbox;

// A 20-pixel check box bound to a bool.
class BoolProp : public ValEditorBase<bool, PropertyBase>, public CheckboxListener {
public:
    explicit BoolProp(bool* bound);
    ~BoolProp() override;

    void LayoutAll(int x, int y, int width) override;
    void CheckboxChecked(int id, bool checked) override;

    Checkbox* Box() const { return checkbox.get(); }

    bool rightAligned = true;

protected:
    void ShowValue() override;

    std::unique_ptr<Checkbox> checkbox; // attached as a child
};

} // namespace Quib
