/*
 * Converts the pool's contents to and from the profile's XML text. WritePoolXml walks the places
 * in order and writes one element per occupied place. ReadPoolXml parses the text and hands each
 * element's two attributes to a callback, which rebuilds the pool.
 */
#include "src/game/quest/QstPoolXml.h"

#include "src/Profiles.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstXmlParse.h"

#include <tinyxml.h>

namespace Quib {

std::string WritePoolXml(const std::vector<QstPoolPlace>& places)
{
    TiXmlDocument document;
    // The root element is made lazily, when the first occupied place is reached, so a pool with no
    // items yields an empty string and no "Pool" element.
    TiXmlElement* root = nullptr;
    for (const QstPoolPlace& place : places) {
        if (!place.entry || !place.entry->item)
            continue;
        if (!root)
            root = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement("Pool")));
        auto* element = new TiXmlElement("PoolPlace");
        element->SetAttribute("item", place.entry->item->GetFullName().c_str());
        element->SetAttribute("item_state", place.entry->StateName().c_str());
        root->LinkEndChild(element);
    }
    if (!root)
        return std::string();
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

void ReadPoolXml(const std::string& text,
                 const std::function<void(const char* itemName, const char* stateName)>& place)
{
    if (text.empty())
        return;
    TiXmlDocument document;
    // A text that QstParseXml refuses is reported and nothing is read. A TinyXML parse error is
    // reported in the same way.
    const std::string refused = QstParseXml(document, text, TIXML_DEFAULT_ENCODING);
    if (!refused.empty()) {
        ReportProfileXmlError(refused, nullptr);
        return;
    }
    if (document.Error()) {
        ReportProfileXmlError(document.ErrorDesc(), nullptr);
        return;
    }
    TiXmlElement* root = document.RootElement();
    // A document whose root is not "Pool" is ignored without a report.
    if (!root || std::string(root->Value()) != "Pool")
        return;
    for (TiXmlElement* element = root->FirstChildElement("PoolPlace"); element;
         element = element->NextSiblingElement("PoolPlace")) {
        const char* itemName = element->Attribute("item");
        // A missing attribute stops the read at this element. Places already passed to the
        // callback stay placed.
        if (!itemName) {
            ReportProfileXmlError("Attribute \"item\" not found", element);
            return;
        }
        const char* stateName = element->Attribute("item_state");
        if (!stateName) {
            ReportProfileXmlError("Attribute \"item_state\" not found", element);
            return;
        }
        place(itemName, stateName);
    }
}

} // namespace Quib
