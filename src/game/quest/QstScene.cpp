/*
 * Loads a quest scene from its XML file and picture layers, owns its fields, items, layers and
 * action descriptions, and runs its per-frame update. onScreenFields lists the fields shown, main
 * first and the top one last; only the top field takes input, and popups get a dark backdrop.
 * SaveState and LoadState keep the scene's progress in the profile's "Scenes" section. Hints
 * gather targets from every field's layers, keep those that lead somewhere useful from the top
 * field, and show them as glint particle widgets. The glints share one owner object that outlives
 * the scene. Scenes refer to each other through the controller when an item reference names
 * another scene.
 */
#include "src/game/quest/QstScene.h"
#include "src/DesignSize.h"

#include "framework/files/IniData.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/files/StringTokenizer.h"
#include "framework/files/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MessageSink.h"
#include "platform/WindowMessages.h"
#include "src/ui/GameAppHost.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/AmbientSet.h"
#include "src/game/quest/Layer/QstFlashEffect.h"
#include "src/particles/ParticlesCommon.h"
#include "src/particles/ParticlesWidget.h"
#include "src/particles/ParticlesWidgetOwner.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstMinigameFactory.h"
#include "src/game/quest/QstEditorSelection.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/QstXmlParse.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionCycles.h"
#include "src/game/quest/actions/QstActionData.h"
#include "src/ui/DarkBack.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>

namespace Quib {

namespace {

// Shared by every scene; counts scene updates so the key check runs only every 50th one.
int& SceneUpdateCounter()
{
    static int counter = 0;
    return counter;
}

// Idle glints come at random intervals of 4 to 8 seconds.
float NextGlintCountdown()
{
    return RandomFloat(4.0f, 8.0f);
}

} // namespace

// The glints' particle widgets are children of a field, listed in its effect
// list, and drawn in the scene's colour. A widget can outlive its field and
// the scene while it waits in the application's deferred deletion; every
// glint shares this owner, so it stays until the last of them is gone.
struct QstGlintOwner : ParticlesWidgetOwner {
    explicit QstGlintOwner(QstScene* owner) : scene(owner) {}

    // Glints take the scene's colour, or white once the scene has gone.
    Color GetParticlesColor() const override { return scene ? scene->color : Color::White; }
    void ForgetParticlesWidget(ParticlesWidget* widget) override
    {
        if (!scene)
            return;
        // The field may be walking its list right now (deleting its effects
        // as it closes): the entry is blanked, not erased.
        for (auto& [fieldName, field] : scene->fields)
            std::replace(field->childWidgets.begin(), field->childWidgets.end(), static_cast<Widget*>(widget),
                         static_cast<Widget*>(nullptr));
    }

    QstScene* scene; // null once the scene is gone
};

namespace {

// The share of the owner comes first among the bases, so it is released
// only after the particle widget has told the owner it is going.
struct QstGlintOwnerShare {
    std::shared_ptr<QstGlintOwner> owner;
};

class QstGlintWidget : private QstGlintOwnerShare, public ParticlesWidget {
public:
    // QstGlintOwnerShare is a base listed first, so the owner pointer is already set when it is
    // handed to ParticlesWidget.
    QstGlintWidget(std::unique_ptr<ParticlesCommon> fx, std::shared_ptr<QstGlintOwner> share)
        : QstGlintOwnerShare{std::move(share)}, ParticlesWidget(std::move(fx), QstGlintOwnerShare::owner.get())
    {
    }
};

} // namespace

// The XML path comes from the scene name, the first idle glint is randomly delayed, and the glint
// owner points back at this scene until the destructor clears it.
QstScene::QstScene(const std::string& name)
    : LevelBase(name), filePath(FilePathFor(name)), actor(std::make_unique<QstActor>(this)),
      hintGlintCountdown(NextGlintCountdown()), glintOwner(std::make_shared<QstGlintOwner>(this))
{
}

QstScene::~QstScene()
{
    distortion.reset();
    tutorial.reset();
    // Shown fields are detached from this widget. Their backdrops, made with new in AddPopupField,
    // are detached and deleted here.
    for (QstField* field : onScreenFields) {
        if (field->parent == this)
            DetachChild(field);
        if (field->darkBack && field->darkBack->parent == this) {
            DetachChild(field->darkBack);
            delete field->darkBack;
            field->darkBack = nullptr;
        }
    }
    onScreenFields.clear();
    runningActions.Clear();
    // Taken out of the map first: effects that die with a field ask the
    // scene to forget them, and must find no field that is already gone.
    std::map<std::string, std::unique_ptr<QstField>> doomed;
    doomed.swap(fields);
    for (auto& [fieldName, field] : doomed)
        field.reset();
    for (auto& [itemName, item] : items)
        item.reset();
    items.clear();
    itemLayers.clear();
    for (auto& [dataName, data] : actionData)
        data.reset();
    actionData.clear();
    refusedActionData.clear();
    DetachAllChildren(true, false);
    // Glint widgets still waiting for deferred deletion keep the owner alive. With scene null,
    // their forget calls do nothing and their colour turns white.
    glintOwner->scene = nullptr;
    glintOwner.reset();
    // The ambient set taken in ReadDocument is given back.
    if (ambientSounds)
        ReleaseAmbientSet(ambientSounds);
    ambientSounds = nullptr;
    actor.reset();
}

// ---------------------------------------------------------------------------
// Scene slots

void QstScene::ForEachItemPass1()
{
    // For each use entry that names a group and a target item, the target state records which item
    // and state can be used on it. ResolveItem may load another scene for a "scene:item"
    // reference.
    for (auto& [itemName, item] : items) {
        for (auto& [stateName, state] : item->states) {
            for (const QstUseEntry& entry : state->useEntries) {
                if (entry.groupName.empty() || entry.targetItem.empty())
                    continue;
                QstItem* target = ResolveItem(entry.targetItem);
                QstItemState* targetState = target ? target->GetState(entry.targetState) : nullptr;
                if (!targetState)
                    continue; // an unresolved target is a data error the hints can live without
                targetState->AddUsedOn(item->GetFullName(), state->name);
            }
        }
    }
}

void QstScene::ForEachItemPass2()
{
    // Computes each state's hint id after the first pass has visited every state.
    for (auto& [itemName, item] : items)
        for (auto& [stateName, state] : item->states)
            state->ComputeHintId();
}

void QstScene::RefreshTexts()
{
    for (auto& [fieldName, field] : fields)
        field->RefreshTexts();
    // Layers no field took, and every state's (its layers may sit in no
    // field while the state is not current).
    for (const auto& fieldLayer : itemLayers)
        if (QstLayer* layer = fieldLayer->GetLayer(); layer && layer->data)
            layer->data->RefreshTexts();
    for (auto& [itemName, item] : items)
        for (auto& [stateName, state] : item->states)
            for (QstFieldItemLayer* fieldLayer : state->layers)
                if (QstLayer* layer = fieldLayer->GetLayer(); layer && layer->data)
                    layer->data->RefreshTexts();
    if (tutorial && tutorial->box)
        tutorial->box->RefreshTexts();
    // Tutor dialogs attached directly to the scene refresh too.
    for (Widget* child : children)
        if (auto* dialog = dynamic_cast<QstTutorDialog*>(child))
            dialog->RefreshTexts();
}

void QstScene::RebindItemDrawers(QstEditorSelection& selection, QstItem* item, QstFieldLayer* first,
                                  QstFieldLayer* second)
{
    const std::vector<QstItem*>* listed = selection.items;
    // The previously outlined layers get a white outline only while the previously selected item
    // is still in the listed items; otherwise their extra drawing is cleared.
    const bool stillListed = selection.item && listed &&
                             std::find(listed->begin(), listed->end(), selection.item) != listed->end();
    for (const auto& layer : selection.layers) {
        if (layer)
            layer->SetExtraDraw(stillListed ? std::make_unique<DrawAbres>(Color(255, 255, 255, 255)) : nullptr);
    }
    // A chosen index outside the list counts as no choice.
    const bool hasChosen = listed && selection.chosen >= 0 && size_t(selection.chosen) < listed->size();
    const bool isChosen = hasChosen && item == (*listed)[size_t(selection.chosen)];
    // The new item's layers get one outline colour when the item is the chosen one and another
    // otherwise. The selection then remembers the item and the layers so the next call can reset
    // them.
    const Color outline = isChosen ? Color(242, 34, 34, 255) : Color(250, 85, 85, 255);
    for (QstFieldLayer* layer : {first, second}) {
        if (layer)
            layer->SetExtraDraw(std::make_unique<DrawAbres>(outline));
    }
    selection.item = item;
    selection.layers[0] = first;
    selection.layers[1] = second;
}

std::unique_ptr<QstFieldLayer> QstScene::ReplaceLayer(QstFieldLayer* oldLayer, std::unique_ptr<QstFieldLayer> newLayer)
{
    auto found = std::find_if(itemLayers.begin(), itemLayers.end(),
                              [oldLayer](const auto& layer) { return layer.get() == oldLayer; });
    // When the old layer is null or not owned by the scene, the new layer is returned untouched,
    // so the caller keeps ownership of it.
    if (!oldLayer || found == itemLayers.end())
        return newLayer;
    // The new layer takes the old one's slot, and the old layer goes back to the caller, who now
    // owns it.
    found->swap(newLayer);
    return newLayer;
}

void QstScene::OnFieldShown(QstField* field)
{
    field->Open();
}

void QstScene::OnFieldRemoved(QstField* field)
{
    field->OnClosed();
}

// ---------------------------------------------------------------------------
// Widget

void QstScene::OnAttachedToManager(WidgetManager* widgetManager)
{
    Widget::OnAttachedToManager(widgetManager);
    // The scene takes keyboard focus as soon as it joins a manager.
    if (manager)
        manager->focusWidget = this;
}

void QstScene::OnKeyDown(int key)
{
    // The parent handles the key first, with FocusClaim off so that no scene update during that
    // call takes the focus back. The top field then gets the key.
    if (auto* parentWidget = dynamic_cast<Widget*>(parent)) {
        FocusClaim() = false;
        parentWidget->OnKeyDown(key);
        FocusClaim() = true;
    }
    if (QstField* top = GetTopField())
        top->OnKeyDown(key);
}

// ---------------------------------------------------------------------------
// LevelBase

void QstScene::LoadLevel()
{
    // A failed load is logged with the file path and then remembered, so SaveState leaves the
    // profile alone.
    loadFailed = !LoadScene();
    if (loadFailed)
        QUIB_LOG_ERROR("%s", LoadFailureText());
    // The main field is shown as a non-popup (opaque, not closable, no backdrop) unless it is on
    // screen already, and it is drawn without a frame.
    if (QstField* mainField = GetField("main")) {
        if (std::find(onScreenFields.begin(), onScreenFields.end(), mainField) == onScreenFields.end())
            AddPopupField("main", false);
        mainField->framed = false;
    } else if (!loadFailed) {
        loadFailed = true;
        OnXmlError("Field \"main\" not found", nullptr);
    }
}

void QstScene::SaveState()
{
    // A scene that did not load holds none of the player's progress: what
    // the profile keeps for it stays.
    if (loadFailed)
        return;
    QstXmlElement root(GetXmlErrorHandler(), nullptr, "Scene");
    for (auto& [fieldName, field] : fields) {
        // Each field and item writes its own child element. One that writes nothing leaves no
        // element, and so gets no name.
        QstXmlElement cursor(root.handler, &root, "Field");
        field->SaveState(cursor);
        if (cursor.element)
            cursor.SetAttr(fieldName, "name");
    }
    for (auto& [itemName, item] : items) {
        QstXmlElement cursor(root.handler, &root, "Item");
        item->SaveState(cursor);
        if (cursor.element)
            cursor.SetAttr(itemName, "name");
    }
    std::string names;
    // Index 0 is the main field, which LoadLevel shows anyway. For example, on-screen main, desk
    // and box give "desk,box".
    for (size_t i = 1; i < onScreenFields.size(); ++i) {
        // One fading out is closed already: it does not come back.
        if (onScreenFields[i]->targetAlpha == 0.0f)
            continue;
        if (!names.empty())
            names += ",";
        names += onScreenFields[i]->name;
    }
    if (!names.empty())
        root.SetAttr(names, "draw_fields");
    std::string printed;
    if (root.element) {
        TiXmlDocument document;
        // The document takes ownership of the root element.
        document.LinkEndChild(root.element);
        TiXmlPrinter printer;
        document.Accept(&printer);
        printed = printer.Str();
    }
    Profiles& profiles = Profiles::Instance();
    std::string old;
    // When nothing was printed and the profile holds no entry, nothing is written. An existing
    // entry is overwritten with the empty text so that stale progress does not come back.
    if (printed.empty() && !profiles.Lookup("Scenes", levelName, old))
        return;
    profiles.SetString("Scenes", levelName, printed);
}

void QstScene::LoadState()
{
    std::string stored;
    // A missing or empty entry leaves the scene as it loaded.
    if (!Profiles::Instance().Lookup("Scenes", levelName, stored) || stored.empty())
        return;
    TiXmlDocument document;
    const std::string refused = QstParseXml(document, stored, TIXML_ENCODING_LEGACY);
    if (!refused.empty()) {
        QUIB_LOG_ERROR("Scene \"%s\": the state kept in the profile is not restored: %s", levelName, refused);
        return;
    }
    // A parse error is ignored without a report.
    if (document.Error())
        return;
    TiXmlElement* rootXml = document.RootElement();
    if (!rootXml || std::string(rootXml->Value()) != "Scene")
        return;
    QstXmlElement root(rootXml, GetXmlErrorHandler());
    // Fields are restored before items. The first missing name or unknown field ends the restore;
    // elements already applied keep their state.
    for (TiXmlElement* fieldXml = rootXml->FirstChildElement("Field"); fieldXml;
         fieldXml = fieldXml->NextSiblingElement("Field")) {
        QstXmlElement cursor(fieldXml, root);
        std::string fieldName;
        if (!cursor.GetAttr("name", fieldName))
            return;
        QstField* field = GetField(fieldName);
        if (!field) {
            cursor.ReportError(StrFormat("Try to load from profile field that does not exists: \"%s\"", fieldName));
            return;
        }
        field->LoadState(cursor);
    }
    for (TiXmlElement* itemXml = rootXml->FirstChildElement("Item"); itemXml;
         itemXml = itemXml->NextSiblingElement("Item")) {
        QstXmlElement cursor(itemXml, root);
        std::string itemName;
        if (!cursor.GetAttr("name", itemName))
            return;
        QstItem* item = GetItem(itemName);
        if (!item) {
            cursor.ReportError(StrFormat("Try to load from profile item that does not exists: \"%s\"", itemName));
            return;
        }
        item->LoadState(cursor);
    }
    // Popups are closed before the saved list is reopened, so only the fields named in the profile
    // end up on screen above main.
    const std::string drawFields = root.GetAttrDefault("draw_fields", "");
    CloseAllPopups();
    StringTokenizer tokens(drawFields);
    std::string name;
    while (tokens.Next(&name)) {
        if (name.empty())
            continue;
        // A stale profile may name a field the scene no longer has.
        if (!GetField(name)) {
            QUIB_LOG_ERROR("Scene \"%s\": the profile names a field that does not exist: \"%s\"", levelName, name);
            continue;
        }
        // Showing a field makes it closable; one the scene had made
        // un-closable stays so, as it was saved.
        QstField* field = AddPopupField(name, true);
        if (field && field->closeHidden)
            field->DisableClose(true);
    }
}

// ---------------------------------------------------------------------------
// XML errors

std::string QstScene::FilePathFor(const std::string& name)
{
    // For example, "kitchen" gives data\scenes\kitchen.xml.
    return "data\\scenes\\" + name + ".xml";
}

std::string QstScene::LoadFailureText() const
{
    return StrFormat("Scene \"%s\" failed to load from \"%s\"", levelName, filePath);
}

bool QstScene::OnXmlError(const std::string& error, TiXmlElement* element)
{
    // The message goes to the debugger output, to the log (with the element's line when known) and
    // to a message box. It always returns false, so callers can fail with return OnXmlError(...).
    const std::string description = element ? QstXmlElement::Describe(element, nullptr) : std::string();
    const std::string separator = element ? "; " : "";
    OutputDebugString(StrFormat("(file: \"%s%s\"%s): %s\n", filePath, separator, description, error));
    // The log keeps where in the file it was.
    if (element && element->Row() > 0)
        QUIB_LOG_ERROR("Xml error in \"%s\", line %d: %s (%s)", filePath, element->Row(), error, description);
    else
        QUIB_LOG_ERROR("Xml error in \"%s\": %s", filePath, error);
    std::string text = error;
    if (element)
        text += "\n" + description;
    ShowMessageBox(text, "Xml error (\"" + filePath + "\")!", MB_OK);
    return false;
}

QstXmlErrorHandler QstScene::GetXmlErrorHandler()
{
    // The handler captures this scene, so it must not be called after the scene is destroyed.
    return {[this](const std::string& error, TiXmlElement* element) { return OnXmlError(error, element); }};
}

// ---------------------------------------------------------------------------
// Loading

bool QstScene::LoadScene()
{
    const bool loaded = ReadDocument();
    // Layers no field took (all of them when the load stopped early) belong
    // to the scene, so that every layer has exactly one owner.
    for (PsdLayerInfo& info : loadContext.layers) {
        // itemLayers takes ownership of each unclaimed layer. Clearing users keeps the context
        // from holding a second reference.
        for (QstFieldLayer* user : info.users)
            itemLayers.emplace_back(user);
        info.users.clear();
    }
    return loaded;
}

bool QstScene::ReadDocument()
{
    // An empty read counts as a missing file.
    const std::string text = PakReadWholeFile(filePath);
    if (text.empty())
        return OnXmlError("Can't load file", nullptr);

    TiXmlDocument document;
    const std::string refused = QstParseXml(document, text, TIXML_ENCODING_LEGACY);
    if (!refused.empty())
        return OnXmlError(refused, nullptr);
    if (document.Error()) {
        const std::string what = document.ErrorDesc() ? document.ErrorDesc() : "XML error";
        if (document.ErrorRow() > 0)
            QUIB_LOG_ERROR("\"%s\" does not parse at line %d, column %d", filePath, document.ErrorRow(),
                           document.ErrorCol());
        return OnXmlError(what, nullptr);
    }

    // Picture layers come from data\scenes\<name>\. A picture problem is reported but does not
    // stop the load.
    PsdPicture picture("data\\scenes\\" + levelName + "\\", false);
    loadContext.layers.clear();
    loadContext.directory = picture.directory;
    loadContext.pictureFile = picture.FilePath();
    if (!picture.problem.empty())
        PsdPicture::TellProblem("scene picture", picture.FilePath(), picture.problem);
    for (const auto& layer : picture.layers) {
        PsdLayerInfo info;
        info.name = layer->name;
        info.x = static_cast<float>(layer->x);
        info.y = static_cast<float>(layer->y);
        // For example, a layer at z 3 gets baseZ 300.
        info.baseZ = layer->z * 100;
        loadContext.layers.push_back(std::move(info));
    }

    TiXmlElement* rootXml = document.RootElement();
    // When the root element is not "Scene", the first "Scene" child element is used instead.
    if (!rootXml || std::string(rootXml->Value()) != "Scene")
        rootXml = document.FirstChildElement("Scene");
    if (!rootXml)
        return OnXmlError("Root \"Scene\" element not found", nullptr);
    QstXmlElement root(rootXml, GetXmlErrorHandler());

    std::string ambientName;
    // A missing ambient_sounds attribute ends the load.
    if (!root.GetAttr("ambient_sounds", ambientName))
        return false;
    // The previous set is given back before the new one is loaded, so a reload does not hold two.
    if (ambientSounds)
        ReleaseAmbientSet(ambientSounds);
    ambientSounds = LoadAmbientSet(ambientName);

    // Distortion is made at most once, sized to the application's window when there is a host and
    // to the design size otherwise.
    if (root.GetAttrBool("distortion", false) && !distortion) {
        GameAppHost* app = GetGameAppHost();
        distortion = std::make_unique<QstSceneDistortion>(app ? app->AppWidth() : kDesignWidth,
                                                          app ? app->AppHeight() : kDesignHeight);
    }

    if (!LoadItems(root, loadContext, ""))
        return false;

    for (TiXmlElement* fieldXml = rootXml->FirstChildElement("Field"); fieldXml;
         fieldXml = fieldXml->NextSiblingElement("Field")) {
        QstXmlElement cursor(fieldXml, root);
        bool unknownType = false;
        // The factory may build a specialised field. A type it does not know skips the element; a
        // null result without that flag gives a plain QstField.
        std::unique_ptr<QstField> field = CreateMinigameField(this, cursor, &unknownType);
        if (unknownType)
            continue; // reported; the element makes no field
        if (!field)
            field = std::make_unique<QstField>(this);
        // The first error ends the load, in a field as anywhere else.
        if (!field->DoInitFromXML(cursor, loadContext))
            return false;
        // A duplicate name ends the load, and the new field is destroyed when it goes out of
        // scope.
        if (fields.count(field->name))
            return cursor.ReportError("Field \"" + field->name + "\" already exists");
        const std::string fieldName = field->name;
        fields[fieldName] = std::move(field);
    }

    // Only the first Tutorial element is read, and a tutor that reports itself finished is dropped
    // at once.
    if (TiXmlElement* tutorXml = rootXml->FirstChildElement("Tutorial")) {
        QstXmlElement cursor(tutorXml, root);
        tutorial = std::make_unique<QstTutor>(this);
        tutorial->DoInitFromXML(cursor, loadContext);
        if (tutorial->IsFinished())
            tutorial.reset();
    }

    // Layers and visible groups are bound only after every field exists.
    for (auto& [fieldName, field] : fields) {
        field->BindPsdLayers(loadContext);
        field->BindVisibleGroups();
    }
    // Descriptions that run themselves would recurse without end.
    RefuseActionCycles(actionData, refusedActionData, [this](const std::string& text) { OnXmlError(text, nullptr); });
    return true;
}

bool QstScene::LoadItems(QstXmlElement& element, SLoadLayerDataCont& context, const std::string& mask)
{
    TiXmlElement* xml = element.GetElement();
    for (TiXmlElement* child = xml ? xml->FirstChildElement("Item") : nullptr; child;
         child = child->NextSiblingElement("Item")) {
        QstXmlElement cursor(child, element);
        auto item = std::make_unique<QstItem>(this, std::string());
        // On failure or a duplicate name, the item gives its layers back to the context before it
        // is destroyed.
        if (!item->DoInitFromXML(cursor, context, mask)) {
            item->DiscardLayers(context);
            return false;
        }
        if (items.count(item->GetName())) {
            item->DiscardLayers(context);
            return cursor.ReportError("Item \"" + item->GetName() + "\" already exists");
        }
        const std::string itemName = item->GetName();
        items[itemName] = std::move(item);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Fields

Rect QstScene::AreaCoveredAbove(const QstField* field) const
{
    // Returns an empty rectangle when the field is not the scene's child or no field is drawn
    // above it.
    if (!field || field->parent != this)
        return Rect();
    // The fields drawn after it: later in the drawing order of the children.
    bool after = false;
    Rect best;
    for (const Widget* child : children) {
        if (child == field) {
            after = true;
            continue;
        }
        const auto* above = dynamic_cast<const QstField*>(child);
        if (!after || !above)
            continue;
        const Rect area = above->OpaqueScreenArea();
        // Keeps the largest opaque area by pixel count, computed in 64 bits so the product cannot
        // overflow. For example, 800 × 600 beats 300 × 200.
        if (int64_t(area.width) * area.height > int64_t(best.width) * best.height)
            best = area;
    }
    return best;
}

QstField* QstScene::AddPopupField(const std::string& name, bool popup)
{
    QstField* field = GetField(name);
    if (!field) {
        QUIB_LOG_ERROR("Try to add field \"%s\" that does not exist in scene \"%s\"", name, levelName);
        return nullptr;
    }
    // A field already on screen is reported and returned as it is, without being added again.
    if (std::find(onScreenFields.begin(), onScreenFields.end(), field) != onScreenFields.end()) {
        ShowMessageBox("Try to add field \"" + name + "\", thats already on screen", "Error", MB_OK);
        return field; // shown once: a second entry would update it twice per frame
    }
    field->closable = popup;
    // A non-popup is fully opaque at once, and closable stays false.
    if (!popup) {
        field->alpha = 1.0f;
        field->targetAlpha = 1.0f;
    }
    onScreenFields.push_back(field);
    if (popup) {
        // The backdrop closes the field through CloseCallback and reports the field's opaque area
        // as covered. It is attached before the field, so it is drawn beneath it.
        auto* back = new DarkBack(Delegate(field, &QstField::CloseCallback), backdropParam);
        field->darkBack = back;
        back->coveredArea = [field] { return field->OpaqueScreenArea(); };
        AttachChild(back);
    }
    AttachChild(field);
    // The field is opened after it is attached, and input moves to it as the new top.
    OnFieldShown(field);
    UpdateFieldInput();
    return field;
}

void QstScene::UpdateFieldInput()
{
    // Every shown field is disabled first, then only the top one is re-enabled.
    for (QstField* field : onScreenFields)
        field->SetDisabled(true);
    if (!onScreenFields.empty())
        onScreenFields.back()->SetDisabled(false);
}

void QstScene::CloseTopPopupField()
{
    if (onScreenFields.empty())
        return;
    QstField* top = onScreenFields.back();
    // The story closes a close-up it kept open: its task is done, and from
    // now on it opens and closes as any other (which the profile keeps).
    if (top != onScreenFields.front())
        top->closeHidden = false;
    top->Close(true);
}

void QstScene::CloseAllPopups()
{
    // Each round takes the top field off the screen; a field that refuses to
    // go ends the loop rather than spinning on it.
    while (onScreenFields.size() > 1) {
        QstField* top = onScreenFields.back();
        // Close may take the field off the list by itself. If it is still the top afterwards,
        // RemoveField takes it off, so each round shrinks the list until only main is left.
        top->Close(true);
        if (!onScreenFields.empty() && onScreenFields.back() == top)
            RemoveField(top);
    }
    UpdateFieldInput();
}

void QstScene::RemoveField(QstField* field)
{
    // Once per showing: the field's own update and the scene's may both ask.
    auto it = std::find(onScreenFields.begin(), onScreenFields.end(), field);
    if (it == onScreenFields.end())
        return;
    OnFieldRemoved(field);
    // Searched again because OnClosed may have changed the list.
    it = std::find(onScreenFields.begin(), onScreenFields.end(), field);
    if (it != onScreenFields.end())
        onScreenFields.erase(it);
    if (field->parent == this)
        DetachChild(field);
    UpdateFieldInput();
}

bool QstScene::DisableFieldClose(const std::string& fieldName)
{
    QstField* field = GetField(fieldName);
    if (!field)
        return false;
    field->DisableClose();
    return true;
}

bool QstScene::SetGroupVisible(const std::string& groupName, bool visible, bool immediately)
{
    bool found = false;
    for (auto& [fieldName, field] : fields)
        found = field->SetGroupVisible(groupName, visible, immediately) || found;
    return found;
}

QstField* QstScene::GetField(const std::string& name) const
{
    auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second.get();
}

QstField* QstScene::GetTopField() const
{
    return onScreenFields.empty() ? nullptr : onScreenFields.back();
}

// ---------------------------------------------------------------------------
// Lookups

QstItem* QstScene::GetItem(const std::string& name) const
{
    auto found = items.find(name);
    return found == items.end() ? nullptr : found->second.get();
}

bool QstScene::CanTakePoolItem(QstItem* item, QstItemState* state)
{
    QstField* top = GetTopField();
    // With no field on screen, any pool item may be taken.
    return !top || top->CanTakePoolItem(item, state);
}

QstItem* QstScene::ResolveItem(const std::string& reference)
{
    if (reference.empty())
        return nullptr;
    // A reference without a colon names an item of this scene. With a colon, a scene name matching
    // this one (ignoring case) stays local, so "attic:key" from scene "Attic" needs no load; any
    // other scene is fetched or loaded through the controller.
    const size_t colon = reference.find(':');
    if (colon == std::string::npos)
        return GetItem(reference);
    const std::string sceneName = reference.substr(0, colon);
    const std::string itemName = reference.substr(colon + 1);
    if (EqualsNoCase(sceneName, levelName.c_str()))
        return GetItem(itemName);
    QstScene* other = QstGameControllerScene::Instance().GetOrLoadScene(sceneName);
    return other ? other->GetItem(itemName) : nullptr;
}

QstItem* QstScene::GetItemByRef(const std::string& reference)
{
    const size_t colon = reference.find(':');
    // Unlike ResolveItem, this needs a colon and always goes through the controller, even for this
    // scene's own name.
    if (reference.empty() || colon == std::string::npos)
        return nullptr;
    QstScene* scene = QstGameControllerScene::Instance().GetOrLoadScene(reference.substr(0, colon));
    return scene ? scene->GetItem(reference.substr(colon + 1)) : nullptr;
}

PsdLayerInfo* QstScene::FindPsdLayer(const std::string& name)
{
    return loadContext.Find(name);
}

QstActionData* QstScene::FindActionData(const std::string& name) const
{
    auto found = actionData.find(name);
    return found == actionData.end() ? nullptr : found->second.get();
}

const std::string& QstScene::GetClusterName()
{
    // A found cluster is cached. A scene in no cluster keeps an empty name and searches the
    // settings again on every call.
    if (!clusterName.empty())
        return clusterName;
    IniData& settings = GetGameSettings();
    std::vector<std::string> keys;
    settings.GetKeyNames("clusters", keys);
    for (const std::string& key : keys) {
        std::vector<std::string> names;
        settings.GetValues(names, key, "clusters");
        for (std::string sceneName : names) {
            sceneName = TrimSpaces(sceneName);
            // The settings are read lower-cased; scene names keep their case.
            if (EqualsNoCase(sceneName, levelName.c_str())) {
                clusterName = key;
                return clusterName;
            }
        }
    }
    return clusterName;
}

void QstScene::GetItemNames(std::vector<std::string>& out) const
{
    for (const auto& [itemName, item] : items)
        out.push_back(itemName);
}

void QstScene::ShowMessage(const std::u16string& text, float duration)
{
    // An empty text or a missing delegate shows nothing.
    if (!text.empty() && messageDelegate)
        messageDelegate(text, duration);
}

void QstScene::SetPool(QstPoolData* newPool)
{
    pool = newPool;
    // The actor follows the scene's pool.
    if (actor)
        actor->SetPool(newPool);
}

// ---------------------------------------------------------------------------
// Listener

bool QstScene::DoAddActionData(std::unique_ptr<QstActionData> data)
{
    if (!data)
        return false;
    // A duplicate name is reported and the description is refused.
    if (actionData.count(data->GetName())) {
        OnXmlError("Action \"" + data->GetName() + "\" already exists", nullptr);
        // Other descriptions may point at it: keep it alive, out of the map.
        refusedActionData.push_back(std::move(data));
        return false;
    }
    const std::string dataName = data->GetName();
    actionData[dataName] = std::move(data);
    return true;
}

bool QstScene::OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName)
{
    // Fails when the new name is taken or the old name is unknown. The same item object moves to
    // its new key.
    if (!IsItemNameFree(newName))
        return false;
    auto found = items.find(oldName);
    if (found == items.end()) {
        QUIB_LOG_ERROR("Try to rename item \"%s\" that does not exists", oldName);
        return false;
    }
    std::unique_ptr<QstItem> moved = std::move(found->second);
    items.erase(found);
    items[newName] = std::move(moved);
    (void)item;
    return true;
}

bool QstScene::IsItemNameFree(const std::string& name)
{
    return items.find(name) == items.end();
}

std::unique_ptr<QstAction> QstScene::DoCreateAction(QstItem* item, const std::string& dataName)
{
    QstActionData* data = FindActionData(dataName);
    if (!data) {
        QUIB_LOG_ERROR("Try to create action with type \"%s\" that doesn't exists", dataName);
        return nullptr;
    }
    // The delegate lets a description build nested actions by name through this same lookup.
    const CreateActionDelegate create{
        [this](QstItem* forItem, const std::string& name) { return DoCreateAction(forItem, name); }};
    return data->CreateAction(actor.get(), item, create);
}

QstAction* QstScene::RunAction(QstItem* item, const std::string& dataName)
{
    return StartAction(DoCreateAction(item, dataName));
}

QstAction* QstScene::StartAction(std::unique_ptr<QstAction> made)
{
    // The pointer is taken before ownership moves into the list, and Start runs only after the
    // list has accepted the action.
    QstAction* action = made.get();
    if (!action)
        return nullptr;
    if (!runningActions.Add(std::move(made)))
        return nullptr; // the full list has logged and deleted it
    action->Start();
    return action;
}

EQstCursorType QstScene::DoItemActionHitTest(QstItem*, const std::string& dataName, std::string& popupField,
                                             std::string* target)
{
    // An unknown description gives no cursor.
    QstActionData* data = FindActionData(dataName);
    if (!data) {
        QUIB_LOG_ERROR("Try to create action with type \"%s\" that doesn't exists", dataName);
        return QST_CURSOR_NONE;
    }
    return data->GetCursorType(actor.get(), popupField, nullptr, target);
}

// ---------------------------------------------------------------------------
// Images

void QstScene::UnloadScene(QstScene* scene)
{
    // layersLoaded makes unloading and loading idempotent; a null scene is ignored.
    if (!scene || !scene->layersLoaded)
        return;
    scene->layersLoaded = false;
    for (auto& [fieldName, field] : scene->fields)
        field->UnloadLayers();
    for (const auto& layer : scene->itemLayers)
        layer->Unload();
}

void QstScene::LoadLayers(QstScene* scene)
{
    if (!scene || scene->layersLoaded)
        return;
    scene->layersLoaded = true;
    // Loading lays out every field, loads the layers no field took, and preloads the ambient
    // sounds.
    for (auto& [fieldName, field] : scene->fields)
        field->Layout();
    for (const auto& layer : scene->itemLayers)
        layer->Load();
    if (scene->ambientSounds)
        scene->ambientSounds->PreloadAll();
}

const std::string& QstScene::GetSceneKey()
{
    static const std::string key = "scene";
    return key;
}

bool& QstScene::FocusClaim()
{
    // Shared by every scene; OnKeyDown clears it while the parent widget handles a key.
    static bool claim = true;
    return claim;
}

// ---------------------------------------------------------------------------
// Update and hints

void QstScene::UpdateScene(float seconds)
{
    // Fields: a field closed by its update leaves the screen.
    std::vector<QstField*> shown = onScreenFields;
    // Iterates over a copy because an update or a removal can change the list. Fields already gone
    // from the list are skipped.
    for (QstField* field : shown) {
        if (std::find(onScreenFields.begin(), onScreenFields.end(), field) == onScreenFields.end())
            continue;
        field->Update(seconds);
        if (field->IsClosed())
            RemoveField(field);
    }

    if (QstGameControllerScene* controller = QstGameControllerScene::Existing()) {
        // Actions may load scenes or empty the registry: walk a copy and
        // update only scenes that are still registered.
        std::vector<std::pair<std::string, QstScene*>> registered;
        for (const auto& [sceneName, scene] : controller->Scenes())
            registered.emplace_back(sceneName, scene.get());
        for (const auto& [sceneName, scene] : registered) {
            auto found = controller->Scenes().find(sceneName);
            if (found != controller->Scenes().end() && found->second.get() == scene)
                scene->runningActions.Update(seconds);
        }
        // When the registry holds a different scene under this name, or none, this scene's actions
        // are updated here, so they run once per update.
        if (controller->FindLoadedScene(levelName) != this) // a scene outside the registry
            runningActions.Update(seconds);
    } else {
        runningActions.Update(seconds);
    }

    if (distortion)
        distortion->Advance(seconds);

    if (manager && FocusClaim())
        manager->focusWidget = this;

    // The countdown moves toward zero from either sign while it can absorb this frame. When it
    // cannot, or when it is exactly zero, a new random delay starts and a glint fires; for
    // example, 0.01 left with a 0.016 frame fires.
    if (hintGlintCountdown != 0.0f && seconds <= std::abs(hintGlintCountdown)) {
        hintGlintCountdown += hintGlintCountdown > 0.0f ? -seconds : seconds;
    } else {
        hintGlintCountdown = NextGlintCountdown();
        std::vector<QstClickTarget> clicks;
        std::vector<QstUseTarget> uses;
        CollectActionable(clicks, uses);
        // Click targets with a bounding area above 10000 (for example, 120 × 100 = 12000) get no
        // idle glint.
        clicks.erase(std::remove_if(clicks.begin(), clicks.end(),
                                    [](const QstClickTarget& c) {
                                        const FRect r = c.state ? c.state->GetBoundingRect() : FRect();
                                        return r.width * r.height > 10000.0f;
                                    }),
                     clicks.end());
        const size_t n = clicks.size() + uses.size();
        if (n != 0) {
            // One index across both lists, so every remaining target has an equal chance.
            const size_t index = MersenneNext() % n;
            if (index < clicks.size())
                ShowGlint(clicks[index], false);
            else
                ShowGlint(uses[index - clicks.size()], false);
        }
    }

    // The sea clock advances only while the scene is attached to a manager.
    if (manager)
        QstSeaLayer::AdvanceSeaClock();

    int& counter = SceneUpdateCounter();
    ++counter;
    // Every 50th update, holding the numeric keypad plus key makes every current candidate glint.
    if (counter % 50 == 0 && manager && manager->IsKeyDown(VK_ADD))
        TriggerAllCandidates();

    Invalidate();
}

void QstScene::CollectActionable(std::vector<QstClickTarget>& clicks, std::vector<QstUseTarget>& uses)
{
    std::vector<QstPoolItemInfo> inventory;
    // Without a pool, the inventory is empty.
    if (pool)
        pool->CollectItems(inventory);
    std::vector<QstClickTarget> candidateClicks;
    std::vector<QstUseTarget> candidateUses;
    for (auto& [fieldName, field] : fields)
        for (const auto& layer : field->layers)
            layer->CollectTargets(inventory, candidateClicks, candidateUses);
    const std::string top = GetTopField() ? GetTopField()->name : std::string();
    // Only targets that are useful from the top field are kept. Targets that open a field are put
    // at the front, so ShowHint picks one of those first.
    for (const QstClickTarget& record : candidateClicks) {
        if (!IsUsefulTarget(record, top, candidateClicks, candidateUses))
            continue;
        if (record.opens.empty())
            clicks.push_back(record);
        else
            clicks.insert(clicks.begin(), record);
    }
    for (const QstUseTarget& record : candidateUses) {
        if (!IsUsefulTarget(record, top, candidateClicks, candidateUses))
            continue;
        if (record.opens.empty())
            uses.push_back(record);
        else
            uses.insert(uses.begin(), record);
    }
}

bool QstScene::IsUsefulTarget(const QstClickTarget& record, const std::string& fieldName,
                              const std::vector<QstClickTarget>& clicks, const std::vector<QstUseTarget>& uses,
                              std::set<std::string>* underTest)
{
    // A target must belong to an item that this scene listens to and must lie in the named field.
    if (!record.item || record.item->GetListener() != this || !record.field || record.field->name != fieldName)
        return false;
    if (record.opens.empty())
        return true;
    QstField* opened = GetField(record.opens);
    if (!opened)
        return false;
    // A field marked as a hint stop is useful in itself. Otherwise the opened field must hold a
    // useful target, checked recursively.
    if (opened->IsHintStop())
        return true;
    std::set<std::string> top;
    std::set<std::string>& visiting = underTest ? *underTest : top;
    // The set of fields being decided breaks cycles. If A opens B and B opens A with nothing else,
    // the search returns to B, finds it already in the set, and both targets come out not useful.
    if (!visiting.insert(record.opens).second)
        return false; // already being decided: fields that open each other
    bool useful = false;
    for (const QstClickTarget& click : clicks) {
        if (IsUsefulTarget(click, record.opens, clicks, uses, &visiting)) {
            useful = true;
            break;
        }
    }
    if (!useful) {
        for (const QstUseTarget& use : uses) {
            if (IsUsefulTarget(use, record.opens, clicks, uses, &visiting)) {
                useful = true;
                break;
            }
        }
    }
    // The field is taken out of the set on the way back, so a sibling path may still test it.
    visiting.erase(record.opens);
    return useful;
}

bool QstScene::ShowHint()
{
    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    CollectActionable(clicks, uses);
    // With no target at all, the player is told there are no more hints.
    if (clicks.empty() && uses.empty()) {
        ShowMessage(Lang::Instance()("Interface", "NoMoreHints"), -1.0f);
        return false;
    }
    // Click targets come before uses. A use hint also points the pool at the pool item to use.
    if (!clicks.empty()) {
        ShowGlint(clicks.front(), true);
    } else {
        ShowGlint(uses.front(), true);
        if (pool)
            pool->ShowHintOn(uses.front().poolItem);
    }
    return true;
}

void QstScene::TriggerAllCandidates()
{
    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    CollectActionable(clicks, uses);
    for (const QstClickTarget& click : clicks)
        ShowGlint(click, true);
    // Each use target with a pool entry also starts that entry's hint effect.
    for (const QstUseTarget& use : uses) {
        ShowGlint(use, true);
        if (pool && use.poolEntry)
            pool->StartHintEffect(use.poolEntry);
    }
}

void QstScene::ShowGlint(const QstClickTarget& candidate, bool hint)
{
    // A field that is not attached, or a target without a state, gets no glint.
    if (!candidate.field || !candidate.field->parent || !candidate.state)
        return;
    TPoint<float> position;
    // A state's own hint position wins; otherwise the glint sits at the centre of its bounding
    // rectangle.
    if (candidate.state->hasHintPos) {
        position = {static_cast<float>(candidate.state->hintPos[0]), static_cast<float>(candidate.state->hintPos[1])};
    } else {
        const FRect r = candidate.state->GetBoundingRect();
        position = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    std::unique_ptr<ParticlesCommon> effect = CreateQstFlashEffect(GetClusterName(), hint, position);
    if (effect) {
        // Entries blanked by the owner's forget calls are purged before the new glint is added.
        candidate.field->childWidgets.remove(nullptr);
        candidate.field->AddEffect(new QstGlintWidget(std::move(effect), glintOwner));
    }
}

void QstScene::BackFromHOG(const SBackFromHOGData& data, QstPoolData* targetPool)
{
    // The won actions run first. Unless noToPool is set, each found item is put into its "pool"
    // state and added to the target pool; unknown names are logged and skipped.
    if (!data.wonActions.empty())
        RunAction(data.GetItem(), data.wonActions);
    if (!data.noToPool) {
        for (const std::string& itemName : data.foundItems) {
            QstItem* item = GetItem(itemName);
            if (!item) {
                QUIB_LOG_ERROR("Failed to get item \"%s\" (%s)", itemName, data.wonActions);
                continue;
            }
            item->SetState("pool", true);
            if (targetPool)
                targetPool->AddItem(item, "pool", "", nullptr, true, nullptr, nullptr);
        }
    }
    // The tutor is told that the hidden-object game was won.
    if (tutorial)
        tutorial->OnWinHog();
}

} // namespace Quib
