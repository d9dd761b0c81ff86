/*
 * A scene item owns its states by name, with currentState pointing at exactly one of them once it
 * is initialised. DoInitFromXML builds the states from State children, always adds "off", chooses
 * the start state, and shows it while hiding the rest. SetState hides the old state, shows the new
 * one and then notifies stateChanged. Action and hit-test calls forward to the listener and return
 * false, null or no cursor without one. SaveState and LoadState keep only a current state that
 * differs from the start state.
 */
#include "src/game/quest/QstItem.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItemListener.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

namespace Quib {

QstItem::QstItem(QstItemListener* listenerIn, const std::string& nameIn) : listener(listenerIn)
{
    SetName(nameIn);
}

QstItem::~QstItem() = default;

bool QstItem::DoAddActionData(std::unique_ptr<QstActionData> data)
{
    // Without a listener the description is destroyed here and false is returned.
    return listener && listener->DoAddActionData(std::move(data));
}

std::unique_ptr<QstAction> QstItem::DoCreateAction(const std::string& dataName)
{
    return listener ? listener->DoCreateAction(this, dataName) : nullptr;
}

QstAction* QstItem::RunAction(const std::string& dataName)
{
    // Creates the action and starts it in one call; a null action is still passed to StartAction.
    return listener ? listener->StartAction(DoCreateAction(dataName)) : nullptr;
}

EQstCursorType QstItem::DoItemActionHitTest(const std::string& dataName, std::string& popupField, std::string* target)
{
    return listener ? listener->DoItemActionHitTest(this, dataName, popupField, target) : QST_CURSOR_NONE;
}

bool QstItem::OnItemStateNameChanged(QstItemState* state, const std::string& oldName, const std::string& newName)
{
    // A taken name fails, so renaming a state to its own name returns false.
    if (!IsStateNameFree(newName))
        return false;
    auto found = states.find(oldName);
    if (found == states.end()) {
        QUIB_LOG_ERROR("Try to rename item state \"%s\" that does not exists in item \"%s\"", oldName, name);
        return false;
    }
    // The same state object moves to the new key, so currentState and any other pointers to it
    // stay valid.
    std::unique_ptr<QstItemState> moved = std::move(found->second);
    states.erase(found);
    states[newName] = std::move(moved);
    (void)state;
    // The start state follows the rename, so SaveState still recognises it.
    if (startState == oldName)
        startState = newName;
    return true;
}

bool QstItem::IsStateNameFree(const std::string& stateName)
{
    return states.find(stateName) == states.end();
}

void QstItem::SetName(const std::string& newName)
{
    name = newName;
    // An item "door" in scene "cellar" becomes "cellar:door"; without a listener the full name
    // starts with the colon.
    fullName = (listener ? listener->GetSceneName() : std::string()) + ":" + name;
}

bool QstItem::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context, const std::string& mask)
{
    std::string readName;
    if (!element.GetAttr("name", readName))
        return false;
    // The name is stored before the empty check, so a failed item still carries the name it read.
    SetName(readName);
    if (readName.empty())
        return element.ReportError("Empty item name not allowed");

    TiXmlElement* xml = element.GetElement();
    for (TiXmlElement* child = xml ? xml->FirstChildElement("State") : nullptr; child;
         child = child->NextSiblingElement("State")) {
        QstXmlElement cursor(child, element);
        // Created unnamed; its own DoInitFromXML reads the state's name.
        auto state = std::make_unique<QstItemState>(this, std::string());
        if (!state->DoInitFromXML(cursor, context, mask)) {
            // The failing state's layers are discarded before the error is returned.
            state->DiscardLayers(context);
            return false;
        }
        if (states.count(state->name)) {
            state->DiscardLayers(context);
            return cursor.ReportError("State \"" + state->name + "\" already exists");
        }
        // Copied first, because the move empties the pointer the name is read through.
        const std::string stateName = state->name;
        states[stateName] = std::move(state);
    }
    // Every item has an "off" state, with no layers when the XML gives none.
    if (!states.count("off"))
        states["off"] = std::make_unique<QstItemState>(this, "off");

    // A start_state that is given must exist. Without one, "normal" is used when present and
    // otherwise "off".
    std::string start = element.GetAttrDefault("start_state", "");
    if (!start.empty()) {
        auto found = states.find(start);
        if (found == states.end())
            return element.ReportError("Start state \"" + start + "\" not found in item states");
        currentState = found->second.get();
    } else {
        auto normal = states.find("normal");
        currentState = (normal != states.end() ? normal->second : states["off"]).get();
    }
    startState = currentState->name;
    // Initial visibility is set immediately, without transitions.
    for (auto& [stateName, state] : states) {
        if (state.get() == currentState)
            state->Show(true);
        else
            state->Hide(true);
    }
    return true;
}

QstItemState* QstItem::GetState(const std::string& stateName)
{
    // An empty name returns the current state, which is null before initialisation.
    if (stateName.empty() || (currentState && currentState->name == stateName))
        return currentState;
    auto found = states.find(stateName);
    return found == states.end() ? nullptr : found->second.get();
}

bool QstItem::SetState(const std::string& stateName, bool immediately)
{
    auto found = states.find(stateName);
    if (found == states.end())
        return false;
    QstItemState* next = found->second.get();
    // Asking for the current state succeeds without hiding, showing or notifying.
    if (next == currentState)
        return true;
    if (currentState)
        currentState->Hide(immediately);
    currentState = next;
    currentState->Show(immediately);
    // The callback gets the requested name, which is the new current state's key.
    if (stateChanged)
        stateChanged(this, stateName);
    return true;
}

void QstItem::GetStates(std::vector<QstItemState*>& out) const
{
    for (const auto& [stateName, state] : states)
        out.push_back(state.get());
}

void QstItem::LoadAllLayers()
{
    for (auto& [stateName, state] : states) {
        for (QstFieldItemLayer* itemLayer : state->layers) {
            QstLayer* layer = itemLayer ? itemLayer->GetLayer() : nullptr;
            // Only data not yet loaded is loaded; null item layers and layers without data are
            // skipped.
            if (layer && layer->data && !layer->data->loaded)
                layer->data->Load();
        }
    }
}

void QstItem::DiscardLayers(SLoadLayerDataCont& context)
{
    for (auto& [stateName, state] : states)
        state->DiscardLayers(context);
}

void QstItem::LoadState(QstXmlElement& element)
{
    // A missing attribute returns the item to its start state, while an unknown name leaves the
    // current state as it is.
    SetState(element.GetAttrDefault("state", startState), true);
}

void QstItem::SaveState(QstXmlElement& element)
{
    // Nothing is written while the item is in its start state, and LoadState reads a missing
    // attribute as that state.
    if (!currentState || currentState->name == startState)
        return;
    element.SetAttr(currentState->name, "state");
}

} // namespace Quib
