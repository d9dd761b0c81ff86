// Runs the game application and, after its title, the scene editor's copy
// of a scene with its item selection outlined, to look at the outlines on
// the real screen path:
//   editor_preview [--scene NAME] [--seconds S] [--shots] [--3d]
// Run it in the generated data folder. Every item of the scene's picture is
// listed; the selection moves to the next item every 1.5 s (the first item
// is the editor's chosen one and takes the deeper red, the others the paler
// red, and the items selected before keep a white rim). N selects the next
// item at once. With --shots it writes the screen at each selection into
// _screenshots. It ends after S seconds (20 by default). The outline's rim
// takes the picture's shape in its colour through the 3-D drawing; the
// software blitters leave that draw mode out, so --3d switches the display
// to 3-D drawing on the software 3-D device.
#include "framework/app/DDInterface.h"
#include "framework/graphics/SoftwareDevice3D.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/screens/GameApp.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/QstSceneEditor.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/ui/BaseBoard.h"
#include "tools/PreviewRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Quib;

namespace {

class EditorBoard : public BaseBoard {
public:
    EditorBoard(std::string scene, double runSeconds, bool shots, bool threeD)
        : BaseBoard(false), sceneName(std::move(scene)), endSeconds(float(runSeconds)), takeShots(shots),
          want3D(threeD)
    {
    }
    ~EditorBoard() override
    {
        if (editor && editor->parent)
            editor->parent->DetachChild(editor);
    }
    std::string GetBoardName() override { return "Menu"; }
    void OnStart() override
    {
        QstGameControllerSceneEditor& editors = QstGameControllerSceneEditor::Instance();
        editors.SetLevelName(sceneName);
        editor = editors.GetCurrentEditor();
        if (!editor)
            return;
        QstScene::LoadLayers(editor);
        editor->SetBounds(0, 0, width, height);
        AttachChild(editor);
        // Every item that shows something now.
        for (const auto& [name, item] : editor->items) {
            QstItemState* state = item->GetCurrentState();
            if (state && !state->layers.empty())
                editor->listedItems.push_back(item.get());
        }
        editor->selection.chosen = 0;
        SelectNext();
    }
    void UpdateBoard(float seconds) override
    {
        if (want3D) {
            want3D = false;
            GameApp* app = GetGameApp();
            if (app && app->DisplayInterface() && !app->DisplayInterface()->is3D) {
                app->DisplayInterface()->deviceFactory = [] { return std::make_unique<SoftwareDevice3D>(); };
                app->ChangeDisplay(true, true);
            }
        }
        if (editor)
            editor->UpdateScene(seconds);
        const float before = clock;
        clock += seconds;
        if (int(clock / 1.5f) != int(before / 1.5f))
            SelectNext();
        if (takeShotPending && clock - shotAt > 0.1f) {
            takeShotPending = false;
            if (GameApp* app = GetGameApp())
                app->TakeScreenshot();
        }
        if (before < endSeconds && clock >= endSeconds)
            if (GameApp* app = GetGameApp())
                app->RequestExit();
    }
    void OnKeyDown(int key) override
    {
        if (key == 'N' || key == 'n')
            SelectNext();
    }

private:
    void SelectNext()
    {
        if (!editor || editor->listedItems.empty())
            return;
        editor->SelectItem(editor->listedItems[next % editor->listedItems.size()]);
        std::printf("selected %s\n", editor->selection.item->GetName().c_str());
        ++next;
        if (takeShots) {
            takeShotPending = true;
            shotAt = clock;
        }
    }

    std::string sceneName;
    float endSeconds;
    bool takeShots;
    bool want3D;
    QstSceneEditor* editor = nullptr; // the controller's
    size_t next = 0;
    float clock = 0.0f;
    bool takeShotPending = false;
    float shotAt = 0.0f;
};

// The game with the editor board switched to after its title.
class EditorGameApp : public GameApp {
public:
    EditorGameApp(std::string scene, double runSeconds, bool shots, bool threeD)
        : sceneName(std::move(scene)), seconds(runSeconds), takeShots(shots), want3D(threeD)
    {
        Volumes().SetSoundDisabled(true);
        // Its own instance lock and user folder: it runs beside the game.
        Config().SetProductKey("PelleranthePreview");
    }
    void InitHook() override
    {
        GameApp::InitHook();
        SwitchToBoard(std::make_unique<EditorBoard>(sceneName, seconds, takeShots, want3D));
    }

private:
    std::string sceneName;
    double seconds;
    bool takeShots;
    bool want3D;
};

} // namespace

int main(int argc, char** argv)
{
    std::string scene = "harbour";
    double seconds = 20.0;
    bool shots = false;
    bool threeD = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--scene") && i + 1 < argc)
            scene = argv[++i];
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--shots"))
            shots = true;
        else if (!std::strcmp(argv[i], "--3d"))
            threeD = true;
        else {
            std::fprintf(stderr,
                         "usage: editor_preview [--scene NAME] [--seconds S] [--shots] [--3d] (in the generated data folder)\n");
            return 2;
        }
    }
    return RunPreviewApp("editor_preview", argv[0], [&] { return std::make_unique<EditorGameApp>(scene, seconds, shots, threeD); });
}
