/*
 * Base behaviour shared by every layer data kind: reading the common XML attributes, parsing
 * colours, applying the naming rules to resource names and tracking load state. Load and Release
 * check the loaded flag so that each kind's DoLoad and DoUnload run once per change of state.
 * SetResource releases and reloads only when content is already loaded and its place changes. The
 * virtual defaults here do nothing, match no group and export no picture.
 */
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/Layer/QstPropertySink.h"

#include "framework/files/PrintfFormat.h"
#include "src/game/quest/QstXmlElement.h"

#include <cstdlib>

namespace Quib {

QstLayerData::QstLayerData(int32_t zOrder) : z(zOrder) {}

QstLayerData::~QstLayerData() = default;

bool QstLayerData::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont&, const std::string&, TPoint<float>&,
                                 QstFieldLayer*)
{
    return ReadCommonAttributes(element);
}

void QstLayerData::DoAddProperties(QstPropertySink* page, std::string&)
{
    if (!page)
        return;
    auto number = [](float value) {
        // %g gives the shortest form, so 64.0 shows as 64 and 0.5 as 0.5.
        const std::string text = StrFormat("%g", double(value));
        return std::u16string(text.begin(), text.end());
    };
    page->AddLabeledText(u"Width", number(width));
    page->AddLabeledText(u"Height", number(height));
    page->AddBool(u"Disabled", &disabled);
    page->AddBool(u"Mouse visible", &mouseVisible);
    page->AddColor(u"Color", &color);
}

void QstLayerData::DoLoad() {}

void QstLayerData::DoUnload() {}

bool QstLayerData::DoIsInVisibleGroup(const std::string&, const std::string&)
{
    return false;
}

std::string QstLayerData::GetResName() const
{
    return name;
}

std::string QstLayerData::ExportPoolImage(int&, int&)
{
    return std::string();
}

void QstLayerData::Load()
{
    if (loaded)
        return;
    // The flag is set before DoLoad, so a nested Load from inside DoLoad returns at once.
    loaded = true;
    DoLoad();
}

void QstLayerData::Release()
{
    if (!loaded)
        return;
    loaded = false;
    DoUnload();
}

void QstLayerData::LoadOnShow(bool wasVisible)
{
    if (autoLoad && shown && groupVisible && wasVisible)
        Load();
}

void QstLayerData::SetResource(const std::string& dir, const std::string& resName)
{
    // Content that is not loaded stays unloaded through the change, and the same folder and name
    // never cause a reload.
    const bool reload = loaded && (dir != directory || resName != name);
    if (reload)
        Release();
    directory = dir;
    name = resName;
    // The naming rules only clear mouse visibility or set disabled, never the reverse, so a later
    // name cannot undo an earlier rule.
    ApplyNamingRules(resName);
    if (reload)
        Load();
}

void QstLayerData::ApplyNamingRules(const std::string& resName)
{
    if (resName.size() >= 3 && resName.compare(resName.size() - 3, 3, "_fx") == 0)
        mouseVisible = false;
    const size_t slash = resName.rfind('/');
    // Example: "rooms/_door" is disabled, but "_door" without a slash is not, and neither is a
    // name ending in "/".
    if (slash != std::string::npos && slash + 1 < resName.size() && resName[slash + 1] == '_')
        disabled = true;
}

bool QstLayerData::ParseColor(const std::string& text, Color& out)
{
    // Leading blanks and an optional 0x, then up to eight hex digits, as a
    // "%X" scan reads them.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t value = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // A ninth digit fails instead of dropping the high bits, so "123456789" is rejected.
        if (digits == 8)
            return false; // more than 32 bits
        value = (value << 4) | uint32_t(d);
        ++digits;
    }
    if (digits == 0)
        return false;
    // RRGGBB without an alpha byte means opaque.
    if (digits <= 6)
        value |= 0xFF000000u;
    // Examples: "80FF0000" gives alpha 128 and red 255; "FF0000" becomes FFFF0000, opaque red; "F"
    // becomes FF00000F, opaque with blue 15.
    out = Color(int32_t((value >> 16) & 255), int32_t((value >> 8) & 255), int32_t(value & 255),
                int32_t((value >> 24) & 255));
    return true;
}

bool QstLayerData::ReadCommonAttributes(QstXmlElement& element)
{
    // White is the default, and colour text that cannot be parsed leaves white.
    color = Color(255, 255, 255, 255);
    const char* colorText = element.GetAttrText("color", false);
    if (colorText && !ParseColor(colorText, color))
        color = Color(255, 255, 255, 255);
    bool flag = false;
    // The flag changes only when the attribute is present and GetAttrBoolOpt succeeds.
    if (element.HasAttr("mouse_visible") && element.GetAttrBoolOpt("mouse_visible", flag))
        mouseVisible = flag;
    if (element.HasAttr("disabled") && element.GetAttrBoolOpt("disabled", flag))
        disabled = flag;
    if (element.HasAttr("fade_time")) {
        // A fade time of 0.25 s gives a speed of 4 alpha per second; without the attribute the
        // speed keeps its current value.
        const float fadeTime = element.GetAttrFloat("fade_time", 0.5f);
        // 0 (or less) means the change shows at once.
        fadeSpeed = fadeTime > 0.0f ? 1.0f / fadeTime : 0.0f;
    }
    // Only presence counts: any value sets forceLoad.
    if (element.HasAttr("force_load"))
        forceLoad = true;
    return true;
}

} // namespace Quib
