// The workshop's puzzles saved in the middle and restored, damaged saved
// states, and the skip button after its waiting time.
#include "src/Profiles.h"
#include "src/game/minigames/ChainLayer.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstItem.h"
#include "tests/minigames/WorkshopPuzzlesPlay.h"

#include <map>
#include <regex>
#include <set>
#include <vector>

namespace Quib::WorkshopPuzzleTests {
namespace {

// Fixture adding two helpers on top of WorkshopPlay: a snapshot of a jigsaw's parts that can be
// compared across a reload, and a press on the mummy's skip button once it is charged.
class WorkshopState : public WorkshopPlay {
protected:
    // Every part as (its piece names, position, locked).
    struct PartShape {
        std::set<std::string> pieces;
        Point at;
        bool locked = false;
        // Sorting uses the piece names alone, so a part's position and lock flag never change
        // where its shape lands in the set; the whole-set comparison at the end of the first test
        // still checks all three fields through operator==.
        bool operator<(const PartShape& o) const { return pieces < o.pieces; }
        bool operator==(const PartShape& o) const
        {
            return pieces == o.pieces && at == o.at && locked == o.locked;
        }
    };
    // The snapshot does not depend on the order of puzzle->parts, so a restore that rebuilds the
    // parts in another order still compares equal.
    static std::set<PartShape> Shapes(QstFieldPuzzle* puzzle)
    {
        std::set<PartShape> out;
        for (const auto& part : puzzle->parts) {
            PartShape shape;
            for (const PuzzlePiece& p : part->pieces)
                shape.pieces.insert(p.name);
            shape.at = Point(part->x, part->y);
            shape.locked = part->locked;
            out.insert(shape);
        }
        return out;
    }

    // Presses the charged skip button, aiming past the pointer's wander.
    void SkipMummy(QstFieldMummy* mummy)
    {
        QstFieldControl* skip = mummy->GetSkipControl();
        ASSERT_TRUE(skip->visible);
        // The guard caps the wait at 100000 half-step frames, so the loop ends even if the charge
        // never reaches 1.
        int guard = 0;
        while (skip->chargeRatio < 1.0f && guard++ < 100000)
            Frame(0.5f);
        Frames(5);
        // Aims at the centre of the charge picture in field coordinates. For example, with x = 10,
        // chargeOffsetX = 4 and a width of 20, fx = 10 + 4 + 10 = 24.
        const float fx = float(skip->x + skip->chargeOffsetX + skip->chargePicture->width / 2);
        const float fy = float(skip->y + skip->chargeOffsetY + skip->chargePicture->height / 2);
        // The pointer's wander, virtualOffset, is subtracted from both the mouse position and the
        // click point, so the drifted pointer lands on the button's centre.
        MoveTo(mummy->x + int(fx) - mummy->virtualOffset.x, mummy->y + int(fy) - mummy->virtualOffset.y);
        ClickField(mummy, fx - float(mummy->virtualOffset.x), fy - float(mummy->virtualOffset.y));
    }
};

TEST_F(WorkshopState, PuzzleSavedHalfwayKeepsItsGroupsPlacesAndAnchor)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    // The partial solve leaves 4 parts out of the fresh puzzle's 6, so the save holds joined
    // groups as well as loose pieces.
    SolvePuzzle(puzzle, 2);
    ASSERT_EQ(puzzle->parts.size(), 4u);
    const auto before = Shapes(puzzle);
    // The reload replaces the field, so the pointer is fetched again by name.
    ReloadScene();
    puzzle = dynamic_cast<QstFieldPuzzle*>(scene->GetField("puzzle"));
    ASSERT_NE(puzzle, nullptr);
    ASSERT_TRUE(IsOnScreen("puzzle")) << "the open close-up is shown again";
    EXPECT_TRUE(puzzle->restored);
    EXPECT_TRUE(Shapes(puzzle) == before) << "no part scattered again or moved";
    Frames(40);
    SolvePuzzle(puzzle);
    ExpectWonAndSaved("puzzle", "jigsaw");
}

TEST_F(WorkshopState, PuzzleWithADamagedSaveStartsAfreshWithEveryPiece)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    SolvePuzzle(puzzle, 1);
    // Saving first makes SavedScene hold the <Parts> block that each damage below edits.
    scene->SaveState();
    const std::string good = SavedScene();
    ASSERT_NE(good.find("<Parts>"), std::string::npos) << good;
    struct Damage {
        const char* what;
        std::regex pattern;
        const char* replacement;
    };
    // Each entry breaks the parts list in one way: a name the puzzle lacks, one piece listed
    // twice, a part removed, a part without start_x, or an extra part with no pieces.
    const Damage damages[] = {
        {"unknown piece", std::regex("parts/03"), "parts/99"},
        {"piece twice", std::regex("parts/03"), "parts/04"},
        {"piece lost", std::regex("<Part [^>]*>\\s*<P name=\"parts/05\"[^>]*/>\\s*</Part>"), ""},
        {"value missing", std::regex("start_x=\"[0-9.]*\" (start_y=\"[0-9.]*\" x=\"[0-9.e-]*\" y=\"[0-9.e-]*\" />\\s*</Part>\\s*<Part)"),
         "$1"},
        {"empty part", std::regex("(<Parts>)"), "$1<Part x=\"1\" y=\"1\" is_complete=\"0\"/>"},
    };
    for (const Damage& d : damages) {
        // Only the first match is replaced, so "piece twice" turns a single parts/03 into a second
        // parts/04.
        const std::string bad = std::regex_replace(good, d.pattern, d.replacement, std::regex_constants::format_first_only);
        // If a pattern stopped matching, the good save would be restored and the checks below
        // would test nothing.
        ASSERT_NE(bad, good) << d.what;
        RestartScene(&bad);
        puzzle = dynamic_cast<QstFieldPuzzle*>(scene->GetField("puzzle"));
        ASSERT_NE(puzzle, nullptr) << d.what;
        EXPECT_FALSE(puzzle->restored) << d.what;
        // Six parts holding six pieces in all means the damaged save was dropped entirely, not
        // partly applied.
        EXPECT_EQ(puzzle->parts.size(), 6u) << d.what << ": a fresh puzzle with every piece";
        size_t pieces = 0;
        for (const auto& part : puzzle->parts)
            pieces += part->pieces.size();
        EXPECT_EQ(pieces, 6u) << d.what;
    }
    // And the fresh puzzle can be solved.
    Frames(40);
    // The restarted scene may not show the close-up, so it is opened again before solving.
    if (!IsOnScreen("puzzle"))
        puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    SolvePuzzle(puzzle);
    ExpectWonAndSaved("puzzle", "jigsaw");
}

TEST_F(WorkshopState, PuzzleSkipsAfterTheSkipTime)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    WaitAndSkip(puzzle);
    ExpectWonAndSaved("puzzle", "jigsaw");
}

TEST_F(WorkshopState, BurnerSavedAfterAMountGoesOnFromTheNextStage)
{
    auto* burner = dynamic_cast<QstFieldGorelka*>(OpenPuzzle("burner", "burner"));
    ASSERT_NE(burner, nullptr);
    // Mounting the first part moves the burner from stage 0 to stage 1.
    DropOnStage(burner, burner->parts.front().get());
    ASSERT_EQ(burner->currentStage, 1);
    Frames(100);
    ReloadScene();
    burner = dynamic_cast<QstFieldGorelka*>(scene->GetField("burner"));
    ASSERT_NE(burner, nullptr);
    EXPECT_EQ(burner->currentStage, 1);
    // After the reload the restored stage is fully faded in, and the mounted part stays placed,
    // invisible and fixed.
    EXPECT_EQ(burner->stageFade, 1.0f);
    QstFieldGorelka::Part* first = burner->parts.front().get();
    EXPECT_TRUE(first->placed);
    EXPECT_EQ(first->partAlpha, 0.0f);
    EXPECT_FALSE(first->draggable) << "a mounted part cannot be taken";
    Frames(40);
    // The remaining parts are mounted in order, starting from the second, with time after each
    // drop for the stage change.
    for (auto it = std::next(burner->parts.begin()); it != burner->parts.end(); ++it) {
        DropOnStage(burner, it->get());
        Frames(100);
    }
    ExpectWonAndSaved("burner", "burner");
}

TEST_F(WorkshopState, BurnerStageBeyondItsPicturesIsKeptInRange)
{
    auto* burner = dynamic_cast<QstFieldGorelka*>(OpenPuzzle("burner", "burner"));
    ASSERT_NE(burner, nullptr);
    DropOnStage(burner, burner->parts.front().get());
    scene->SaveState();
    const std::string good = SavedScene();
    // The stage index is set to a negative value, a larger one and the largest int32, replacing
    // the saved cur_ind of 1.
    for (const char* value : {"-3", "9", "2147483647"}) {
        const std::string bad =
            std::regex_replace(good, std::regex("cur_ind=\"1\""), std::string("cur_ind=\"") + value + "\"");
        ASSERT_NE(bad, good);
        RestartScene(&bad);
        burner = dynamic_cast<QstFieldGorelka*>(scene->GetField("burner"));
        ASSERT_NE(burner, nullptr);
        EXPECT_GE(burner->currentStage, 0) << value;
        // The loaded stage must fall in [0, stages.size()), whatever was stored.
        EXPECT_LT(burner->currentStage, int32_t(burner->stages.size())) << value;
        Frames(60);
        // The drop is tried only while the close-up is still shown.
        if (IsOnScreen("burner"))
            DropOnStage(burner, burner->parts.back().get()); // no read past the stages
    }
}

TEST_F(WorkshopState, ChainSavedAtItsSecondTargetComesBackThere)
{
    auto* chain = dynamic_cast<QstFieldChain*>(OpenPuzzle("winch", "chain"));
    ASSERT_NE(chain, nullptr);
    // Hooking the chain and then reaching post1 advances the target index from 0 to 1.
    ClickItem(chain, "hook");
    ClickItem(chain, "post1");
    ASSERT_EQ(chain->currentTarget, 1u);
    ReloadScene();
    chain = dynamic_cast<QstFieldChain*>(scene->GetField("chain"));
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->active);
    EXPECT_EQ(chain->currentTarget, 1u);
    // Only the current target's layer is shown after the reload.
    EXPECT_TRUE(chain->targets[1].layer->IsTargetVisible());
    EXPECT_FALSE(chain->targets[0].layer->IsTargetVisible());
    Frames(30);
    // Reaching post2 ends the chain and opens the winch.
    ClickItem(chain, "post2");
    EXPECT_FALSE(chain->active);
    Frames(100);
    EXPECT_EQ(StateOf("winch"), "open");
    // A target the chain does not have is not restored.
    scene->SaveState();
    std::string text = SavedScene();
    ClickItem(chain, "hook");
    const std::string bad =
        std::regex_replace(text, std::regex("name=\"chain\""), "name=\"chain\" is_chain_active=\"1\" cur_target=\"7\"");
    ASSERT_NE(bad, text);
    RestartScene(&bad);
    chain = dynamic_cast<QstFieldChain*>(scene->GetField("chain"));
    ASSERT_NE(chain, nullptr);
    // The out-of-range target is rejected and the chain comes back inactive.
    EXPECT_FALSE(chain->active);
    Frames(5);
}

// The skip button solves the winch, whether or not the chain is held: the
// win actions that put the posts back after a drop are not all a skip does.
class WorkshopChainSkip : public WorkshopState, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkshopChainSkip, OpensTheWinch)
{
    auto* chain = dynamic_cast<QstFieldChain*>(OpenPuzzle("winch", "chain"));
    ASSERT_NE(chain, nullptr);
    // With the parameter true the chain is hooked first, so post1 waits in "ready" when the skip
    // happens.
    if (GetParam()) {
        ClickItem(chain, "hook");
        ASSERT_EQ(StateOf("post1"), "ready");
    }
    WaitAndSkip(chain);
    Frames(100);
    EXPECT_EQ(StateOf("winch"), "open");
    EXPECT_EQ(StateOf("sarcophagus"), "closed") << "the lid is lifted";
    EXPECT_FALSE(IsOnScreen("chain"));
}

INSTANTIATE_TEST_SUITE_P(ChainHeldOrNot, WorkshopChainSkip, ::testing::Bool());

TEST_F(WorkshopState, MummySavedInFireModeGoesOnWithItsHits)
{
    auto* mummy = OpenMummyAndHitOnce();
    ASSERT_NE(mummy, nullptr);
    ReloadScene();
    mummy = dynamic_cast<QstFieldMummy*>(scene->GetField("mummy"));
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->fireMode);
    EXPECT_EQ(mummy->hits, 1);
    // One hit leaves the speed target at 1.2.
    EXPECT_FLOAT_EQ(mummy->speedTarget, 1.2f);
    EXPECT_EQ(StateOf("mummy"), "awake");
    // The pool's fire-mode flag is not part of the save and comes back on the first update.
    Frames(1);
    EXPECT_TRUE(mummy->IsPoolFireMode()) << "the pool's flag is set again at the first update";
    Frames(20);
    HitUntilWon(mummy);
    ExpectWonAndSaved("mummy", "sarcophagus", false);
}

TEST_F(WorkshopState, MummySkipEndsFireMode)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    StartFireMode(mummy);
    SkipMummy(mummy);
    EXPECT_FALSE(mummy->fireMode);
    EXPECT_FALSE(mummy->IsPoolFireMode());
    // The skip clears the pointer's wander at once, and it stays cleared after further frames.
    EXPECT_EQ(mummy->virtualOffset, Point());
    Frames(50);
    EXPECT_EQ(mummy->virtualOffset, Point()) << "the pointer no longer wanders";
    ExpectWonAndSaved("mummy", "sarcophagus");
}

TEST_F(WorkshopState, MummyClosedInFireModeIsSavedAimingAndGoesOnWhenOpened)
{
    auto* mummy = OpenMummyAndHitOnce();
    ASSERT_NE(mummy, nullptr);
    // Closing in fire mode keeps the mode and the hit count but clears the pool flag and the
    // wander.
    mummy->Close(false);
    Frames(60);
    EXPECT_FALSE(IsOnScreen("mummy"));
    EXPECT_TRUE(mummy->fireMode);
    EXPECT_FALSE(mummy->IsPoolFireMode());
    EXPECT_EQ(mummy->virtualOffset, Point());
    ReloadScene();
    mummy = dynamic_cast<QstFieldMummy*>(scene->GetField("mummy"));
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->fireMode);
    EXPECT_EQ(mummy->hits, 1);
    EXPECT_EQ(StateOf("mummy"), "awake");
    // Reopening the close-up through the sarcophagus turns the pool flag back on.
    mummy = dynamic_cast<QstFieldMummy*>(OpenPuzzle("sarcophagus", "mummy"));
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->IsPoolFireMode());
    HitUntilWon(mummy);
    ExpectWonAndSaved("mummy", "sarcophagus", false);
}

} // namespace
} // namespace Quib::WorkshopPuzzleTests
