/*
 * Implements the plain hidden-object board host on top of the quest scene controller, the scenario
 * and the trash dialog, and keeps one process-wide slot for a replacement host. GetISpyHost
 * returns the installed host when one is set, and otherwise a function-local static default.
 * SetISpyHost swaps the slot and hands back the previous pointer.
 */
#include "src/game/ispy/ISpyHost.h"

#include "framework/files/ProcessLog.h"
#include "src/Scenario.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/ui/DarkBack.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"

namespace Quib {

bool ISpyHost::GetSceneMusicId(const std::string& sceneName, std::string& musicId)
{
    QstScene* scene = QstGameControllerScene::Instance().GetOrLoadScene(sceneName);
    // A null scene leaves musicId unchanged and reports false.
    if (!scene)
        return false;
    musicId = scene->GetClusterName();
    return true;
}

void ISpyHost::BackFromHOG(const SBackFromHOGData& data)
{
    QstGameControllerScene& scenes = QstGameControllerScene::Instance();
    QstScene* scene = scenes.GetOrLoadScene(data.sceneName);
    if (!scene) {
        QUIB_LOG_ERROR("Hidden-object level won, but its scene \"%s\" cannot be had", data.sceneName);
        return;
    }
    // The pool data is looked up by the same cluster name that GetSceneMusicId reports as the
    // scene's music.
    scene->BackFromHOG(data, scenes.GetPoolData(scene->GetClusterName()));
}

void ISpyHost::ReturnToScene(const std::string& sceneName) { Scenario::Instance().StartLevel(sceneName); }

void ISpyHost::ShowItemDialog(ISpy& board, const std::string& itemRef)
{
    auto* backdrop = new DarkBack(Delegate(), 0);
    auto* dialog = new QstTrashDialog(backdrop, itemRef, Delegate(&board, &ISpy::OnDialogClosed));
    // The backdrop's close delegate calls the dialog's Close, so dismissing the backdrop closes
    // the dialog too.
    backdrop->closeDelegate = Delegate(dialog, &QstTrashDialog::Close);
    // Above the help boxes still shown, so its button can be reached.
    backdrop->zOrder = kItemDialogZOrder;
    dialog->zOrder = kItemDialogZOrder;
    board.AttachChild(backdrop);
    board.AttachChild(dialog);
}

void ISpyHost::OpenInGameMenu(ISpy&) { ProcessLog::GetInstance()->LogInfo("Hidden-object board: no in-game menu yet"); }

std::unique_ptr<Widget> ISpyHost::CreateHintWidget(ISpy& board, PsdPicture& interfaceLayout)
{
    ISpy* owner = &board;
    // The lambdas hold a raw pointer to the board, so the widget must not outlive the board it was
    // made for.
    return std::make_unique<HintWidget>(
        &GetHintTimer(), [owner] { return owner->RequestHint(); },
        [owner](const std::u16string& text, float seconds) { owner->ShowTooltip(text, seconds); }, interfaceLayout,
        "clock_small");
}

namespace {

ISpyHost*& InstalledHost()
{
    // Null means no host is installed and the default one is used.
    static ISpyHost* host = nullptr;
    return host;
}

} // namespace

ISpyHost& GetISpyHost()
{
    static ISpyHost plain;
    ISpyHost* host = InstalledHost();
    return host ? *host : plain;
}

ISpyHost* SetISpyHost(ISpyHost* host)
{
    ISpyHost* before = InstalledHost();
    // Only the pointer is stored and nothing is deleted here, so an installed host must stay alive
    // until it is replaced.
    InstalledHost() = host;
    return before;
}

} // namespace Quib
