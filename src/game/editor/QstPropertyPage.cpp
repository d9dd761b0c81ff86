/*
 * Carries out the property sink's requests by wrapping each one in a property widget and appending
 * it with AddProperty, so the sink calls' order is the page's display order. Values are bound by
 * pointer, and the layer list is filled from the scene editor the shared controller has active.
 */
#include "src/game/editor/QstPropertyPage.h"

#include "src/game/editor/BorderProp.h"
#include "src/game/editor/ColorProp.h"
#include "src/game/editor/LabeledBoolProp.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/LayerListProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/TextProp.h"

namespace Quib {

void QstPropertyPage::AddText(const std::u16string& text)
{
    AddProperty(std::make_unique<TextProp>(text));
}

void QstPropertyPage::AddLabeledText(const std::u16string& label, const std::u16string& text)
{
    AddProperty(std::make_unique<LabeledProp>(label, std::make_unique<TextProp>(text), true));
}

void QstPropertyPage::AddNumber(const std::u16string& label, float* value)
{
    // The widget holds the pointer, not a copy of the value.
    AddProperty(std::make_unique<LabeledProp>(label, std::make_unique<NumProp<float, 0>>(value), true));
}

void QstPropertyPage::AddHeading(const std::u16string& text)
{
    auto heading = std::make_unique<TextProp>(text);
    heading->justification = 0;
    AddProperty(std::make_unique<BorderProp>(std::move(heading), Color(0xff888888u), Color(0, 0, 0, 0)));
}

void QstPropertyPage::AddBool(const std::u16string& label, bool* value)
{
    AddProperty(std::make_unique<LabeledBoolProp>(label, value));
}

void QstPropertyPage::AddColor(const std::u16string& label, Color* value)
{
    AddProperty(std::make_unique<ColorProp>(label, value));
}

void QstPropertyPage::AddSceneLayerList()
{
    // The first two delegates ignore their index and the third is empty.
    auto list = std::make_unique<LayerListProp>([](int) {}, [](int) {}, nullptr);
    // The current editor is null when no scene name is set.
    list->FillFromScene(QstGameControllerSceneEditor::Instance().GetCurrentEditor());
    AddProperty(std::move(list));
}

} // namespace Quib
