/*
 * A popup help dialog that shows one text-table entry on the trash dialog's layout, with the item
 * placeholder hidden. Close sets the target alpha to 0 and dismisses the backdrop. Update moves
 * alpha toward the target, and after closing it removes the dialog and calls closeDelegate once.
 * ShowMinigameTutorDialog links a new backdrop to the dialog so that closing the backdrop closes
 * the dialog.
 */
#include "src/game/quest/QstTutorDialog.h"

#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

#include <cstdint>

namespace Quib {

QstTutorDialog::QstTutorDialog(DarkBack* back, const std::string& key, bool interfaceText,
                               std::unique_ptr<PsdPicture> layoutPicture)
    : layout(layoutPicture ? std::move(layoutPicture) : LoadTrashLayout()), textKey(key),
      textSection(interfaceText ? "Interface" : "Tutor"), backdrop(back)
{
    layout->SetLayerDrawFlag("dark", false);
    // No item is shown, so its placeholder is hidden along with "dark".
    layout->SetLayerDrawFlag("placeholders/item", false);
    Rect backRect, bottomRect;
    layout->GetLayerRect(backRect, "back", false);
    layout->GetLayerRect(bottomRect, "bottom", false);
    Rect bounds = backRect.Union(bottomRect);
    SetBounds(bounds.x, bounds.y, bounds.width, bounds.height);
    layout->Offset(-bounds.x, -bounds.y);
    layout->GetLayerRect(textRect, "placeholders/text", true);
    // The section is "Interface" or "Tutor", chosen once in the constructor, and RefreshTexts
    // reads from it again.
    text = Lang::Instance()(textSection, textKey);
    closeButton = AdoptChild(
        CreateDialogScaleButton(*layout, this, "close/close_in", "close/close_ac", std::u16string()));
    AnimatePopupButton(*this, closeButton, alpha);
}

void QstTutorDialog::RefreshTexts()
{
    text = Lang::Instance()(textSection, textKey);
}

QstTutorDialog::~QstTutorDialog()
{
    DetachAllChildren(true, false);
    closeButton = nullptr;
}

void QstTutorDialog::Update()
{
    Widget::Update();
    // removed makes the removal and the delegate call happen only once. The return keeps the
    // button from being animated after removal.
    if (ApproachFloat(alpha, kAppearStep, targetAlpha) && targetAlpha == 0.0f && !removed) {
        removed = true;
        RemoveAndDeleteWidget(this);
        if (closeDelegate)
            closeDelegate();
        return;
    }
    AnimatePopupButton(*this, closeButton, alpha);
    Invalidate();
}

void QstTutorDialog::Close()
{
    targetAlpha = 0.0f;
    DismissBackdrop(backdrop);
}

void QstTutorDialog::ButtonDepress(int id)
{
    if (id == 0)
        Close();
}

void QstTutorDialog::Draw(Graphics& g)
{
    ApplyPopupTransform(g, alpha, width, height);
    layout->DrawAll(g);
    // The tint is multiplied into the current colour, and the save and restore keep it from
    // reaching later drawing.
    g.SaveState();
    g.color = MultiplyColors(g.color, Color(255, 243, 152, 255));
    g.font = FONT_TEXT;
    g.DrawWrappedText(text, textRect, -1, 0, nullptr);
    g.RestoreState();
}

void ShowMinigameTutorDialog(QstField* field, const std::string& typeName)
{
    QstScene* scene = field ? field->GetScene() : nullptr;
    if (!scene)
        return;
    // The backdrop starts with an empty delegate because the dialog that its closing should call
    // does not exist yet.
    auto* back = new DarkBack(Delegate(), scene->backdropParam);
    auto* dialog = new QstTutorDialog(back, typeName);
    back->closeDelegate = Delegate(dialog, &QstTutorDialog::Close);
    scene->AttachChild(back);
    scene->AttachChild(dialog);
}

} // namespace Quib
