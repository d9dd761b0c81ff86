/*
 * Joins vertical stacking with the property sink, so a layer lists its editor fields through sink
 * calls, each adding one property in call order.
 */
#pragma once
#include "src/game/editor/PropertyBase.h"
#include "src/game/quest/Layer/QstPropertySink.h"

namespace Quib {

// The page a layer fills with its editor properties.
class QstPropertyPage : public PropertyBase, public QstPropertySink {
public:
    // A null listener is replaced by the owner when the page is given one.
    explicit QstPropertyPage(PropertyListener* sizeListener = nullptr) : PropertyBase(sizeListener) {}

    // ---- QstPropertySink ----
    void AddText(const std::u16string& text) override;
    void AddLabeledText(const std::u16string& label, const std::u16string& text) override;
    void AddNumber(const std::u16string& label, float* value) override;
    void AddHeading(const std::u16string& text) override;
    void AddBool(const std::u16string& label, bool* value) override;
    void AddColor(const std::u16string& label, Color* value) override;
    void AddSceneLayerList() override;
};

} // namespace Quib
