#pragma once
#include "src/game/quest/QstEditorSelection.h"
#include "src/game/quest/QstScene.h"

#include <vector>

namespace Quib {

class QstSceneEditorPanel;

// An editor's own copy of a quest scene. It keeps nothing in the player's
// profile: it never saves its state there nor reads it back.
class QstSceneEditor : public QstScene {
public:
    explicit QstSceneEditor(const std::string& name);

    std::unique_ptr<QstFieldLayer> ReplaceLayer(QstFieldLayer* oldLayer, std::unique_ptr<QstFieldLayer> newLayer) override;
    bool OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName) override;
    void SaveState() override;
    void LoadState() override;

    void AttachPanel(QstSceneEditorPanel* newPanel) { panel = newPanel; }
    QstSceneEditorPanel* Panel() const { return panel; }

    void RefreshLayerList(QstSceneEditorPanel* target, QstScene* scene, const std::string& name);
    void FillLayerList(QstSceneEditorPanel* target);
    void DetachPanelScene(QstSceneEditorPanel* target);
    // Scrolls the panel's list so that its selected entry shows.
    static void ScrollSelectionIntoView(QstSceneEditorPanel* target);

    // Selects an item (null: none): the first two field layers of its
    // current state are outlined (QstScene::RebindItemDrawers).
    void SelectItem(QstItem* item);

    // The items the editor lists and outlines, and its selection.
    std::vector<QstItem*> listedItems;
    QstEditorSelection selection;

private:
    QstSceneEditorPanel* panel = nullptr;
};

} // namespace Quib
