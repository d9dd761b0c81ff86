#pragma once
// Playing the workshop's puzzles with the mouse: the moves a player makes.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "tests/minigames/MinigameTestSupport.h"
#include "tests/support/JigsawPlay.h"

#include "framework/files/PrintfFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Quib::WorkshopPuzzleTests {

class WorkshopPlay : public WorkshopTest {
protected:
    static bool InParts(QstFieldPuzzle* puzzle, const Widget* w) { return Testing::InJigsawParts(puzzle, w); }

    // The topmost free part (of the field's children) that lists a piece of
    // the given group among its neighbours; any free part when none given.
    QstFieldPuzzle::Part* TopFreePart(QstFieldPuzzle* puzzle, const ImgPart* group)
    {
        for (auto it = puzzle->children.rbegin(); it != puzzle->children.rend(); ++it) {
            auto* part = dynamic_cast<QstFieldPuzzle::Part*>(*it);
            if (!part || part->locked || !InParts(puzzle, part))
                continue;
            if (!group || puzzle->AreNeighbours(part, group))
                return part;
        }
        return nullptr;
    }

    // A screen point on one of the part's pieces where the part is on top.
    bool PressPoint(QstFieldPuzzle*, ImgPart* part, int& px, int& py)
    {
        return Testing::JigsawPressPoint(*app.GetWidgetManager(), part, px, py);
    }

    // The part that holds the piece "parts/NN".
    static QstFieldPuzzle::Part* PartOfPiece(QstFieldPuzzle* puzzle, int number)
    {
        const std::string name = StrFormat("parts/%02d", number);
        for (const auto& part : puzzle->parts)
            for (const PuzzlePiece& p : part->pieces)
                if (p.name == name)
                    return part.get();
        return nullptr;
    }

    // Spreads the given pieces out in a row below the picture, in that
    // order, so that each can be taken (no two neighbours side by side).
    // They are strewn where the row goes: each is lifted first into a row
    // along the top (where none lies), then laid in its place below.
    void SpreadJigsawRow(QstFieldPuzzle* puzzle, const std::vector<int>& row)
    {
        const Rect inner = puzzle->GetInnerArea();
        const Point field = puzzle->GetScreenPosition();
        const int step = std::min(100, (inner.width - 130) / 4);
        ASSERT_GT(step, 70);
        for (const bool top : {true, false}) {
            std::vector<int> waiting = row;
            for (int guard = 0; !waiting.empty() && guard < 20; ++guard) {
                // Whichever waiting piece can be taken goes to its place in the row.
                for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                    QstFieldPuzzle::Part* part = PartOfPiece(puzzle, *it);
                    ASSERT_NE(part, nullptr);
                    int px = 0, py = 0;
                    if (!PressPoint(puzzle, part, px, py))
                        continue;
                    const int slot = int(std::find(row.begin(), row.end(), *it) - row.begin());
                    const Point at = part->GetScreenPosition();
                    const Point to(field.x + inner.x + 5 + step * slot,
                                   field.y + inner.y + (top ? 5 : inner.height - part->height - 5));
                    Drag(px, py, px + to.x - at.x, py + to.y - at.y);
                    Frames(2);
                    waiting.erase(it);
                    break;
                }
            }
            ASSERT_TRUE(waiting.empty());
        }
    }

    // Drags the part of the piece so that its origin lands on home moved
    // by the slip.
    void LayPiece(QstFieldPuzzle* puzzle, int number, const Point& home, const Point& slip)
    {
        QstFieldPuzzle::Part* part = PartOfPiece(puzzle, number);
        ASSERT_NE(part, nullptr) << number;
        ASSERT_FALSE(part->locked) << number << " is already joined";
        int px = 0, py = 0;
        ASSERT_TRUE(PressPoint(puzzle, part, px, py)) << number;
        const Point origin = part->GetOrigin();
        Drag(px, py, px + home.x - origin.x + slip.x, py + home.y - origin.y + slip.y);
        Frames(2);
    }

    // Drags neighbours of the anchored group onto it until one part is left
    // (or after the given number of joins).
    void SolvePuzzle(QstFieldPuzzle* puzzle, int joins = 1000)
    {
        Testing::SolveJigsawByDragging(puzzle, *app.GetWidgetManager(), [&](int fromX, int fromY, int toX, int toY) {
            Drag(fromX, fromY, toX, toY);
            Frames(2);
        }, joins);
    }

    // Drags the part by its middle to a point of the field.
    void DropAt(QstFieldGorelka* burner, SPart* part, float fx, float fy)
    {
        const Point screen = part->GetScreenPosition();
        const int px = screen.x + part->width / 2;
        const int py = screen.y + part->height / 2;
        Drag(px, py, burner->GetScreenPosition().x + int(fx), burner->GetScreenPosition().y + int(fy));
        Frames(1);
    }

    void DropOnStage(QstFieldGorelka* burner, SPart* part)
    {
        const MinigamePicture* stage = burner->stages[0].first;
        ASSERT_NE(stage->image, nullptr);
        DropAt(burner, part, stage->x + float(stage->image->width) / 2.0f,
               stage->y + float(stage->image->height) / 2.0f);
    }

    // The middle of the item's current layer in the field, screen
    // coordinates.
    bool ItemLayerCentre(QstField* field, const std::string& item, int& px, int& py)
    {
        for (const auto& layer : field->layers) {
            auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get());
            if (!itemLayer || !itemLayer->GetItem() || itemLayer->GetItem()->name != item ||
                itemLayer->GetState() != itemLayer->GetItem()->GetCurrentState())
                continue;
            const FRect r = layer->GetRect();
            const Point screen = field->GetScreenPosition();
            px = screen.x + int(r.x + r.width / 2);
            py = screen.y + int(r.y + r.height / 2);
            return true;
        }
        return false;
    }

    // The close-up alone, drawn where it stands on a black 1024 x 768 screen.
    static void DrawAlone(QstField* field, MemoryImage& screen)
    {
        const std::vector<uint32_t> black(size_t(1024) * 768, 0xFF000000u);
        screen.AssignPixels(black.data(), 1024, 768, true);
        Graphics g(&screen);
        g.transX = float(field->x);
        g.transY = float(field->y);
        field->Draw(g);
    }

    void ClickItem(QstField* field, const std::string& item)
    {
        int px = 0, py = 0;
        ASSERT_TRUE(ItemLayerCentre(field, item, px, py)) << item;
        Click(px, py);
        Frames(30);
    }

    void PickUpTorch()
    {
        QstItem* torch = scene->GetItem("torch");
        ASSERT_NE(torch, nullptr);
        ASSERT_EQ(StateOf("torch"), "off") << "the burner lights the torch";
        torch->SetState("normal", true); // as the burner's win does
        int px = 0, py = 0;
        ItemCentre("torch", px, py);
        Click(px, py);
        Frames(200);
        ASSERT_TRUE(scene->GetPool()->HasItem(torch));
        ASSERT_EQ(StateOf("torch"), "pool");
    }

    // Takes the torch from the inventory before the sleeping mummy (what the
    // inventory asks the close-up) and waits for the raise.
    // The torch taken and the sarcophagus's close-up open.
    QstFieldMummy* OpenMummy()
    {
        PickUpTorch();
        // The winch's chain lifts the lid first.
        if (QstItem* tomb = scene->GetItem("sarcophagus"); tomb && StateOf("sarcophagus") == "sealed")
            tomb->SetState("closed", true);
        return dynamic_cast<QstFieldMummy*>(OpenPuzzle("sarcophagus", "mummy"));
    }
    void StartFireMode(QstFieldMummy* mummy)
    {
        QstItem* torch = scene->GetItem("torch");
        ASSERT_FALSE(scene->CanTakePoolItem(torch, torch->GetCurrentState())) << "the pool does not drag it";
        ASSERT_TRUE(mummy->fireMode);
        int px = 0, py = 0;
        ASSERT_TRUE(ItemLayerCentre(mummy, "mummy", px, py));
        MoveTo(px, py);
        Frames(26);
        ASSERT_FALSE(mummy->raising);
    }

    // The mummy's close-up open, fire mode on and the first hit made.
    QstFieldMummy* OpenMummyAndHitOnce()
    {
        QstFieldMummy* mummy = OpenMummy();
        EXPECT_NE(mummy, nullptr);
        if (!mummy)
            return nullptr;
        StartFireMode(mummy);
        AimAndClick(mummy, "mummy");
        EXPECT_EQ(mummy->hits, 1);
        return mummy;
    }
    // Points at the mummy and hits it, waiting out each pause, until the
    // hit count is reached.
    void HitUntilWon(QstFieldMummy* mummy)
    {
        for (int hit = mummy->hits + 1; hit <= int(mummy->hitCount); ++hit) {
            int px = 0, py = 0;
            ASSERT_TRUE(ItemLayerCentre(mummy, "mummy", px, py));
            MoveTo(px, py);
            AimAndClick(mummy, "mummy");
            EXPECT_EQ(mummy->hits, hit);
            Frames(110);
        }
    }

    // Clicks the item where it is, making up for the pointer's wander.
    void AimAndClick(QstFieldMummy* mummy, const std::string& item)
    {
        int px = 0, py = 0;
        ASSERT_TRUE(ItemLayerCentre(mummy, item, px, py)) << item;
        Click(px - mummy->virtualOffset.x, py - mummy->virtualOffset.y);
        Frames(1);
    }
};

} // namespace Quib::WorkshopPuzzleTests
