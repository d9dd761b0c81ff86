/*
 * Reads a Text element into a text layer's data: the picture attributes, a tag looked up in the
 * TextLayers section, an optional loaded font, a colour and an alignment. A failed read rolls back
 * the picture layer's user list, so a layer that is then deleted is not left registered there.
 */
#include "src/game/quest/Layer/QstTextLayerData.h"

#include "framework/app/QuibAppBase.h"
#include "framework/app/ResourceManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstTextLayerData::QstTextLayerData(int32_t zOrder) : QstImageLayerData(zOrder) {}

bool QstTextLayerData::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context, const std::string& mask,
                                     TPoint<float>& position, QstFieldLayer* fieldLayer)
{
    const char* imageName = element.GetAttrText("image", false);
    PsdLayerInfo* info = imageName ? context.Find(imageName) : nullptr;
    // Captured before reading so that the rollback below can put the flag back to its earlier
    // value.
    const bool wasUsed = info && info->used;
    if (ReadText(element, context, mask, position, fieldLayer))
        return true;
    // The caller deletes this layer: the picture layer must not keep it.
    if (info && !info->users.empty() && info->users.back() == fieldLayer) {
        info->users.pop_back();
        info->used = wasUsed;
    }
    return false;
}

bool QstTextLayerData::ReadText(QstXmlElement& element, SLoadLayerDataCont& context, const std::string&,
                                TPoint<float>& position, QstFieldLayer* fieldLayer)
{
    if (!ReadImageAttributes(element, context, position, fieldLayer))
        return false;
    if (!element.GetAttr("text_tag", textTag))
        return false;
    text = Lang::Instance()("TextLayers", textTag);

    // An empty or missing font means the default text font; a named font must already be loaded,
    // and with no application or resource manager the lookup fails.
    const std::string fontName = element.GetAttrDefault("font", "");
    if (fontName.empty()) {
        font = FONT_TEXT;
    } else {
        font = gQuibAppBase && gQuibAppBase->GetResourceManager()
                   ? gQuibAppBase->GetResourceManager()->FindLoadedFont(fontName)
                   : nullptr;
        if (!font)
            return element.ReportError("Font \"" + fontName + "\" not found");
    }

    // The default brown ink is kept both when the attribute is missing and when it does not parse.
    color = Color(43, 14, 0, 255);
    const char* colorText = element.GetAttrText("color", false);
    if (colorText && !ParseColor(colorText, color))
        color = Color(43, 14, 0, 255);

    const std::string align = element.GetAttrDefault("align", "-1");
    // An empty value counts as left; anything other than the listed words or numbers is reported.
    if (align == "-1" || align == "left" || align.empty())
        alignment = -1;
    else if (align == "0" || align == "center")
        alignment = 0;
    else if (align == "1" || align == "right")
        alignment = 1;
    else
        return element.ReportError("Attribute \"align\" have wrong value");
    return true;
}

void QstTextLayerData::DoAddProperties(QstPropertySink*, std::string&)
{
    // The text kind lists no data properties.
}

void QstTextLayerData::RefreshTexts()
{
    // Re-reads from the current language table; a layer without a tag keeps its text.
    if (!textTag.empty())
        text = Lang::Instance()("TextLayers", textTag);
}

std::string QstTextLayerData::ExportPoolImage(int&, int&)
{
    // Text layers export no pool image and leave width and height unchanged.
    return std::string();
}

} // namespace Quib
