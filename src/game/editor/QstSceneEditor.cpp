/*
 * Adapts a quest scene for the editor: its state is never saved or loaded, and a bound panel is
 * kept in step with the scene. Renaming an item refills the panel's list with the scene's item
 * names, reselects the renamed entry and scrolls it into view. Replacing a layer unbinds the
 * panel. Names are widened byte by byte for the panel's UTF-16 list.
 */
#include "src/game/editor/QstSceneEditor.h"

#include "src/game/editor/QstSceneEditorPanel.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

namespace Quib {

namespace {

std::u16string WidenName(const std::string& name)
{
    std::u16string out;
    out.reserve(name.size());
    for (char c : name)
        out += char16_t(static_cast<unsigned char>(c));
    return out;
}

} // namespace

QstSceneEditor::QstSceneEditor(const std::string& name) : QstScene(name)
{
    // The selection points at a member of this same object.
    selection.items = &listedItems;
}

void QstSceneEditor::SelectItem(QstItem* item)
{
    QstFieldLayer* shown[2] = {nullptr, nullptr};
    if (QstItemState* state = item ? item->GetCurrentState() : nullptr) {
        // Null item or no state leaves both layers null; a state with one layer leaves the second
        // null.
        for (size_t i = 0; i < 2 && i < state->layers.size(); ++i)
            shown[i] = state->layers[i];
    }
    RebindItemDrawers(selection, item, shown[0], shown[1]);
}

std::unique_ptr<QstFieldLayer> QstSceneEditor::ReplaceLayer(QstFieldLayer* oldLayer,
                                                            std::unique_ptr<QstFieldLayer> newLayer)
{
    std::unique_ptr<QstFieldLayer> replaced = QstScene::ReplaceLayer(oldLayer, std::move(newLayer));
    // The panel is unbound only when it shows this scene.
    if (panel)
        DetachPanelScene(panel);
    return replaced;
}

bool QstSceneEditor::OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName)
{
    const bool result = QstScene::OnItemNameChanged(item, oldName, newName);
    // The base result is returned unchanged; the list is refreshed afterwards with the new name.
    if (panel)
        RefreshLayerList(panel, this, newName);
    return result;
}

void QstSceneEditor::SaveState()
{
    // An edited copy is not the player's progress: the profile's "Scenes"
    // section belongs to the game's own scenes.
}

void QstSceneEditor::LoadState()
{
    // The editor works on the scene as authored.
}

void QstSceneEditor::RefreshLayerList(QstSceneEditorPanel* target, QstScene* scene, const std::string& name)
{
    if (!target || target->GetScene() != scene)
        return;
    FillLayerList(target);
    const int found = target->FindListName(WidenName(name));
    // A name not found leaves the selection as it was.
    if (found >= 0)
        target->SelectListIndex(found);
    ScrollSelectionIntoView(target);
}

void QstSceneEditor::FillLayerList(QstSceneEditorPanel* target)
{
    target->ClearList();
    QstScene* scene = target->GetScene();
    if (!scene)
        return;
    std::vector<std::string> names;
    scene->GetItemNames(names);
    for (const std::string& name : names)
        target->AddListName(WidenName(name));
}

void QstSceneEditor::ScrollSelectionIntoView(QstSceneEditorPanel* target)
{
    const int selected = target->SelectedListIndex();
    if (selected == -1)
        return;
    const double i = selected;
    const double v = target->ScrollValue();
    const double m = target->ScrollMax();
    const double p = target->ScrollPage();
    // When the page covers the whole range every row shows already.
    if (p >= m)
        return;
    // With page 5, value 3 and row 10 selected, 3 + 5 < 11, so the value becomes 6 and rows 6 to
    // 10 show; row 1 would set the value to 1.
    if (i < v)
        target->SetScrollValue(i);
    else if (v + p < i + 1)
        target->SetScrollValue(i + 1 - p);
}

void QstSceneEditor::DetachPanelScene(QstSceneEditorPanel* target)
{
    if (target && target->GetScene() == this) {
        target->Unbind();
        target->ClearSelectionState();
    }
}

} // namespace Quib
