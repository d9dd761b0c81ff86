#pragma once
#include "framework/core/Color.h"

#include <string>

namespace Quib {

// What a layer writes its editable properties into; the scene editor's
// property page makes a widget of each, in the order they come.
class QstPropertySink {
public:
    virtual ~QstPropertySink() = default;

    // A line of text.
    virtual void AddText(const std::u16string& text) = 0;
    // A label with a text beside it.
    virtual void AddLabeledText(const std::u16string& label, const std::u16string& text) = 0;
    // A label with an edit box for the number.
    virtual void AddNumber(const std::u16string& label, float* value) = 0;
    // A framed heading starting a group.
    virtual void AddHeading(const std::u16string& text) = 0;
    virtual void AddBool(const std::u16string& label, bool* value) = 0;
    virtual void AddColor(const std::u16string& label, Color* value) = 0;
    // The list of the edited scene's layers.
    virtual void AddSceneLayerList() = 0;
};

} // namespace Quib
