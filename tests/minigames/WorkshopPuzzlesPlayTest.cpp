// Each puzzle of the workshop played to the win with the mouse, the
// solution taken from the field's data; the win actions run once and the
// state is kept in the profile. Wrong drops, drags out of the window and
// fast input leave the puzzles playable.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "framework/files/PrintfFormat.h"
#include "src/Lang.h"
#include "src/game/minigames/ChainLayer.h"
#include "src/game/minigames/PointerWarp.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/Layer/PsdLayerInfo.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/particles/ParticlesCommon.h"
#include "src/particles/cGlobalParticles.h"
#include "tests/minigames/WorkshopPuzzlesPlay.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Quib::WorkshopPuzzleTests {

TEST_F(WorkshopPlay, PuzzleJoinsEveryPartAndWinsOnce)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    ASSERT_EQ(puzzle->parts.size(), 6u);
    EXPECT_TRUE(puzzle->parts.front()->locked) << "piece 1 anchors the picture";
    SolvePuzzle(puzzle);
    EXPECT_EQ(puzzle->parts.size(), 1u);
    EXPECT_EQ(puzzle->parts.front()->pieces.size(), 6u);
    ExpectWonAndSaved("puzzle", "jigsaw");
}

// The jigsaw as it opens, and as it would open again and again: the loose
// pieces lie strewn on the table beside the tray, none on the place where
// the picture goes together, none on the box's lid, and on the whole they
// hide little of each other; the lid shows the picture to work from at
// nearly the size of the finished one.
TEST_F(WorkshopPlay, PuzzleOpensWithItsPiecesStrewnBesideTheTrayAndThePictureToWorkFrom)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    ASSERT_EQ(puzzle->parts.size(), 6u);
    QstFieldPuzzle::Part* anchor = Testing::JigsawAnchor(puzzle);
    ASSERT_NE(anchor, nullptr);
    ASSERT_EQ(anchor->pieces.size(), 1u);
    const int w = puzzle->width;
    const int h = puzzle->height;
    // What a piece covers of the field: its opaque pixels where it lies.
    auto eachPixel = [&](const ImgPart& part, const std::function<void(int, int)>& visit) {
        for (const PuzzlePiece& piece : part.pieces) {
            Image* image = piece.picture ? piece.picture->image.get() : nullptr;
            ASSERT_NE(image, nullptr) << piece.name;
            auto* pixels = dynamic_cast<MemoryImage*>(image);
            ASSERT_NE(pixels, nullptr);
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x)
                    if ((pixels->GetPixel(x, y) >> 24) > 5)
                        visit(part.x + int(piece.x) + x, part.y + int(piece.y) + y);
        }
    };
    // Where the picture goes together: every piece's home, laid from the
    // anchored one.
    std::vector<uint8_t> picture(size_t(w) * size_t(h), 0);
    const PuzzlePiece& first = anchor->pieces.front();
    int pictureLeft = w, pictureRight = 0;
    for (const auto& part : puzzle->parts)
        for (const PuzzlePiece& piece : part->pieces) {
            const int left = anchor->x + int(first.x + piece.homeX - first.homeX);
            const int top = anchor->y + int(first.y + piece.homeY - first.homeY);
            pictureLeft = std::min(pictureLeft, left);
            pictureRight = std::max(pictureRight, left + piece.picture->image->width);
            auto* pixels = dynamic_cast<MemoryImage*>(piece.picture->image.get());
            ASSERT_NE(pixels, nullptr);
            for (int y = 0; y < pixels->height; ++y)
                for (int x = 0; x < pixels->width; ++x)
                    if (left + x >= 0 && left + x < w && top + y >= 0 && top + y < h &&
                        (pixels->GetPixel(x, y) >> 24) > 5)
                        picture[size_t((top + y) * w + left + x)] = 1;
        }
    QstFieldLayer* lid = nullptr;
    for (const auto& layer : puzzle->layers)
        if (layer->GetLayer() && layer->GetLayer()->data && layer->GetLayer()->data->GetResName() == "puzzle/lid")
            lid = layer.get();
    ASSERT_NE(lid, nullptr) << "the box's lid with the picture";
    const FRect lidRect = lid->GetRect();
    EXPECT_GE(lidRect.width, 0.75f * float(pictureRight - pictureLeft)) << "the picture to work from is large";
    EXPECT_EQ(lid->GetCursorType(nullptr), QST_CURSOR_NONE) << "the lid is only a picture";
    auto onTheLid = [&](int x, int y) {
        return float(x) >= lidRect.x && float(x) < lidRect.x + lidRect.width && float(y) >= lidRect.y &&
               float(y) < lidRect.y + lidRect.height;
    };

    auto check = [&](const std::string& when) {
        std::vector<uint8_t> count(size_t(w) * size_t(h), 0);
        int onPicture = 0, onLid = 0, total = 0;
        for (const auto& part : puzzle->parts) {
            if (part->locked)
                continue;
            eachPixel(*part, [&](int x, int y) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    return;
                ++total;
                ++count[size_t(y * w + x)];
                onPicture += picture[size_t(y * w + x)];
                onLid += onTheLid(x, y);
            });
        }
        int hidden = 0;
        for (const uint8_t c : count)
            hidden += c > 1 ? c - 1 : 0;
        EXPECT_EQ(onPicture, 0) << when << ": pieces lie where the picture goes together";
        EXPECT_EQ(onLid, 0) << when << ": pieces lie on the lid";
        return total ? float(hidden) / float(total) : 1.0f;
    };
    check("as it opens");
    // Chance may pile two or three of them up now and then; strewn again
    // many times, as the close-up strews them when it opens, they keep
    // clear of each other on the whole.
    const MinigamePicture* room = puzzle->finishedPicture;
    ASSERT_TRUE(room && room->image);
    const Rect area(int(room->x) - puzzle->x + 20, int(room->y) - puzzle->y + 20, room->image->width - 40,
                    room->image->height - 40);
    float hidden = 0.0f;
    constexpr int kTimes = 200;
    for (int i = 0; i < kTimes; ++i) {
        for (const auto& part : puzzle->parts)
            part->Scatter(area);
        hidden += check("strewn again") / float(kTimes);
    }
    EXPECT_LT(hidden, 0.2f) << "on average the pieces hide little of each other";
}

// A player lays the pieces where they belong in any order, a little off
// each time: a piece laid before its neighbours waits, and joins them when
// they come. The whole picture laid wins.
TEST_F(WorkshopPlay, PuzzlePiecesLaidInTheirPlacesInAnyOrderMakeTheWholePicture)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    ASSERT_EQ(puzzle->parts.size(), 6u);
    const Point home = Testing::JigsawAnchor(puzzle)->GetOrigin();
    SpreadJigsawRow(puzzle, {5, 3, 4, 2, 6});
    ASSERT_EQ(puzzle->parts.size(), 6u) << "nothing joined while spreading them out";
    // Pieces 3 and 5 touch neither the anchor (1) nor each other; 6 then
    // touches both, 4 and 2 close the picture.
    const int order[] = {3, 5, 6, 4, 2};
    const Point slips[] = {{7, -5}, {-6, 8}, {4, 4}, {-9, 0}, {0, 9}};
    for (size_t i = 0; i < std::size(order); ++i)
        LayPiece(puzzle, order[i], home, slips[i]);
    ASSERT_EQ(puzzle->parts.size(), 1u) << "the whole picture is one part";
    EXPECT_EQ(puzzle->parts.front()->pieces.size(), 6u);
    EXPECT_EQ(puzzle->parts.front()->GetOrigin(), home) << "the anchored piece never moves";
    ExpectWonAndSaved("puzzle", "jigsaw");
}

// A group laid a little off its place waits; when a piece joins it to the
// anchored group, the group snaps onto the anchor, which stays where it is,
// and every piece shows on its place in the picture.
TEST_F(WorkshopPlay, PuzzleGroupLaidOffItsPlaceSnapsOntoTheAnchorWhichStays)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    QstFieldPuzzle::Part* anchor = Testing::JigsawAnchor(puzzle);
    ASSERT_NE(anchor, nullptr);
    const Point home = anchor->GetOrigin();
    // Where piece 1 is drawn at the start.
    const Point anchorAt = anchor->GetScreenPosition();
    const Point firstAt(anchorAt.x + int(anchor->pieces.front().x), anchorAt.y + int(anchor->pieces.front().y));
    SpreadJigsawRow(puzzle, {5, 3, 4, 2, 6});
    // 3 and 6 join a free group 10 px off its place; 4 joins the anchor (the
    // anchored group goes to the end of the list); 5 joins the free group
    // first and brings it to the anchored one.
    const Point off(6, 8);
    LayPiece(puzzle, 3, home, off);
    LayPiece(puzzle, 6, home, off);
    ASSERT_EQ(puzzle->parts.size(), 5u) << "3 and 6 joined";
    LayPiece(puzzle, 4, home, Point(0, 0));
    ASSERT_EQ(puzzle->parts.size(), 4u) << "4 joined the anchor";
    LayPiece(puzzle, 5, home, off);
    ASSERT_EQ(puzzle->parts.size(), 2u) << "5 brought the group to the anchor";
    anchor = Testing::JigsawAnchor(puzzle);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->pieces.size(), 5u);
    EXPECT_EQ(anchor->GetOrigin(), home);
    LayPiece(puzzle, 2, home, Point(3, -4));
    ASSERT_EQ(puzzle->parts.size(), 1u);
    // Every piece is drawn where the solved picture has it: piece 1 where it
    // lay at the start, the others at the same offsets from it as at home.
    QstFieldPuzzle::Part* whole = puzzle->parts.front().get();
    const Point at = whole->GetScreenPosition();
    const PuzzlePiece* first = nullptr;
    for (const PuzzlePiece& p : whole->pieces)
        if (p.name == "parts/01")
            first = &p;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Point(at.x + int(first->x), at.y + int(first->y)), firstAt) << "piece 1 moved";
    for (const PuzzlePiece& p : whole->pieces) {
        EXPECT_NEAR(float(at.x) + p.x - (float(at.x) + first->x), p.homeX - first->homeX, 1.0f) << p.name;
        EXPECT_NEAR(float(at.y) + p.y - (float(at.y) + first->y), p.homeY - first->homeY, 1.0f) << p.name;
    }
    ExpectWonAndSaved("puzzle", "jigsaw");
}

TEST_F(WorkshopPlay, PuzzleDropsAwayFromNeighboursAndOutOfTheWindowChangeNothing)
{
    auto* puzzle = dynamic_cast<QstFieldPuzzle*>(OpenPuzzle("jigsaw", "puzzle"));
    ASSERT_NE(puzzle, nullptr);
    QstFieldPuzzle::Part* part = TopFreePart(puzzle, nullptr);
    ASSERT_NE(part, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(PressPoint(puzzle, part, px, py));
    // Out of the window: the part stays at most 30 % outside the inner area.
    Drag(px, py, -4000, -4000, 3);
    const Rect inner = puzzle->GetInnerArea();
    EXPECT_GE(part->x, int(float(inner.x) - 0.3f * float(part->width)));
    EXPECT_GE(part->y, int(float(inner.y) - 0.3f * float(part->height)));
    EXPECT_EQ(puzzle->parts.size(), 6u);
    // A press and release without a move, and a very fast drag in one step.
    ASSERT_TRUE(PressPoint(puzzle, part, px, py));
    Click(px, py);
    ASSERT_TRUE(PressPoint(puzzle, part, px, py));
    Drag(px, py, px + 5000, py + 5000, 1);
    EXPECT_LE(part->x, int(float(inner.x + inner.width) - 0.7f * float(part->width)));
    Frames(5);
    EXPECT_EQ(puzzle->parts.size(), 6u);
    EXPECT_FALSE(puzzle->IsFinishing());
    SolvePuzzle(puzzle);
    ExpectWonAndSaved("puzzle", "jigsaw");
}

TEST_F(WorkshopPlay, BurnerMountsItsPartsInOrderAndWinsASecondAfterTheLast)
{
    auto* burner = dynamic_cast<QstFieldGorelka*>(OpenPuzzle("burner", "burner"));
    ASSERT_NE(burner, nullptr);
    ASSERT_EQ(burner->parts.size(), 3u);
    ASSERT_EQ(burner->stages.size(), 4u);
    EXPECT_FALSE(burner->GetSkipControl()->visible) << "the burner has no skip button";
    // Part 2 first: wrong, it flies home.
    QstFieldGorelka::Part* second = std::next(burner->parts.begin())->get();
    const Point home(second->x, second->y);
    DropOnStage(burner, second);
    EXPECT_EQ(burner->currentStage, 0);
    EXPECT_TRUE(second->returning);
    Frames(100);
    EXPECT_EQ(Point(second->x, second->y), home);
    EXPECT_FALSE(second->returning);
    // A drop beside the stage: home again.
    DropAt(burner, second, 40.0f, 40.0f);
    EXPECT_TRUE(second->returning);
    Frames(100);
    int index = 0;
    for (auto it = burner->parts.begin(); it != burner->parts.end(); ++it) {
        QstFieldGorelka::Part* part = it->get();
        DropOnStage(burner, part);
        EXPECT_EQ(burner->currentStage, index + 1);
        EXPECT_TRUE(part->placed);
        ++index;
        if (index < 3) {
            // During the cross-fade every drop is refused.
            QstFieldGorelka::Part* next = std::next(it)->get();
            DropOnStage(burner, next);
            EXPECT_EQ(burner->currentStage, index);
            Frames(100);
        }
    }
    EXPECT_TRUE(burner->won);
    Frames(40);
    EXPECT_FALSE(burner->IsFinishing()) << "the win waits for the cross-fade";
    ExpectWonAndSaved("burner", "burner");
    // The lit burner sends up its own-kind embers in the room.
    const QstParticlesLayer* embers = nullptr;
    for (QstFieldItemLayer* layer : scene->GetItem("burner")->GetCurrentState()->layers)
        if (auto* particles = dynamic_cast<QstParticlesLayer*>(layer->GetLayer()))
            embers = particles;
    ASSERT_NE(embers, nullptr);
    EXPECT_EQ(embers->particlesData->effectName, "burner_flame");
    ASSERT_NE(embers->effect, nullptr);
    EXPECT_TRUE(embers->effect->IsOwnFormat());
    EXPECT_TRUE(embers->IsShowing());
}

TEST_F(WorkshopPlay, BurnerPlacesItsPicturesAgainstTheCornerOfItsInnerArea)
{
    auto* burner = dynamic_cast<QstFieldGorelka*>(OpenPuzzle("burner", "burner"));
    ASSERT_NE(burner, nullptr);
    const Rect inner = burner->GetInnerArea();
    ASSERT_EQ(inner.x, 20);
    ASSERT_EQ(inner.y, burner->frameTop + 25);
    // A picture's entry plus the inner area's corner is its place in the
    // field, wherever the close-up stands on the screen.
    for (size_t n = 0; n < burner->stages.size(); ++n) {
        for (const MinigamePicture* p : {burner->stages[n].first, burner->stages[n].second}) {
            ASSERT_NE(p, nullptr);
            const PsdLayerInfo* entry = scene->loadContext.Find(p->name);
            ASSERT_NE(entry, nullptr) << p->name;
            EXPECT_FLOAT_EQ(p->x, entry->x + float(inner.x)) << p->name;
            EXPECT_FLOAT_EQ(p->y, entry->y + float(inner.y)) << p->name;
        }
    }
    int number = 1;
    for (const auto& part : burner->parts) {
        const PsdLayerInfo* entry = scene->loadContext.Find(StrFormat("burner/parts/part_%02d", number++));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(part->x, int(entry->x) + inner.x);
        EXPECT_EQ(part->y, int(entry->y) + inner.y);
    }
}

TEST_F(WorkshopPlay, SpyGlassWinsWhenItsTimeIsUpAndRunsTheCloseUp)
{
    auto* spy = dynamic_cast<QstFieldSpyGlass*>(OpenPuzzle("telescope", "spy"));
    ASSERT_NE(spy, nullptr);
    EXPECT_FALSE(spy->GetSkipControl()->visible);
    EXPECT_EQ(spy->radius, 110);
    EXPECT_EQ(spy->segments, 24);
    EXPECT_EQ(spy->alpha, 1.0f) << "the close-up's own update faded it in";
    // Looking around draws the lens through the rasterizer.
    MoveTo(spy->x + 200, spy->y + 200);
    Frames(2);
    MemoryImage screen(nullptr);
    DrawAlone(spy, screen);
    const int red = int((screen.GetPixel(spy->x + 200, spy->y + 200) >> 16) & 0xFF);
    const int outside = int((screen.GetPixel(spy->x + 200 + 150, spy->y + 200) >> 16) & 0xFF);
    EXPECT_GT(red, outside + 40) << "the lens shows the bright hidden picture";
    Frames(550, 0.02f);
    EXPECT_FALSE(spy->IsFinishing());
    Frames(70, 0.02f);
    EXPECT_TRUE(spy->IsFinishing());
    ExpectWonAndSaved("spy", "telescope");
}

// The lens is centred on the pointer wherever it is, at the close-up's
// edges and over its Close plaque too: around the pointer the lens shows
// the bright hidden picture in every direction that lies over it.
TEST_F(WorkshopPlay, SpyGlassLensIsCentredOnThePointerUpToTheCloseUpsEdges)
{
    auto* spy = dynamic_cast<QstFieldSpyGlass*>(OpenPuzzle("telescope", "spy"));
    ASSERT_NE(spy, nullptr);
    QstFieldControl* close = spy->GetCloseControl();
    ASSERT_NE(close, nullptr);
    const Image* back = spy->backPicture->image.get();
    const Rect hidden(int(spy->backPicture->x) - spy->x, int(spy->backPicture->y) - spy->y, back->width,
                      back->height);
    MemoryImage screen(nullptr);
    auto draw = [&] { DrawAlone(spy, screen); };
    // Blue of the screen at a field point, and of the hidden picture there:
    // light, where the close-up's own picture is dark.
    auto blueAt = [&](const Point& at) { return int(screen.GetPixel(spy->x + at.x, spy->y + at.y) & 0xFF); };
    auto* hiddenPixels = dynamic_cast<MemoryImage*>(spy->backPicture->image.get());
    ASSERT_NE(hiddenPixels, nullptr);
    // A light hidden picture, whatever the data paints there.
    hiddenPixels->FillRectangle(Rect(0, 0, back->width, back->height), Color(200, 210, 240, 255), DRAWMODE_NORMAL);
    auto hiddenBlueAt = [&](const Point& at) { return int(hiddenPixels->GetPixel(at.x - hidden.x, at.y - hidden.y) & 0xFF); };
    const Rect inner = spy->GetInnerArea();
    const Point plaque(close->x + close->width / 2, close->y + close->height / 2);
    const Point middle(inner.x + inner.width / 2, inner.y + inner.height / 2);
    const int right = hidden.x + hidden.width - 1;
    for (const Point& at : {middle, Point(hidden.x, hidden.y), Point(right, hidden.y),
                            Point(right, hidden.y + hidden.height / 2), plaque}) {
        SCOPED_TRACE(::testing::Message() << "pointer at " << at.x << "," << at.y);
        MoveTo(spy->x + at.x, spy->y + at.y);
        Frames(2);
        draw();
        int looked = 0;
        for (const Point& d : {Point(70, 0), Point(-70, 0), Point(0, 70), Point(0, -70)}) {
            const Point p(at.x + d.x, at.y + d.y);
            if (!hidden.Contains(p.x, p.y) || hiddenBlueAt(p) < 80)
                continue;
            EXPECT_NEAR(blueAt(p), hiddenBlueAt(p), 8) << "the lens reaches " << d.x << "," << d.y << " from the pointer";
            ++looked;
        }
        EXPECT_GE(looked, 1);
    }
    // Beyond the lens's radius the close-up's own dark picture shows.
    MoveTo(spy->x + middle.x, spy->y + middle.y);
    Frames(2);
    draw();
    EXPECT_LT(blueAt(Point(middle.x + spy->radius + 30, middle.y)), 50);
}

// The lens follows the pointer past the close-up's view (nothing clips it to
// the frame): there it shows nothing of the view, only its rim and glare
// over what lies beneath.
TEST_F(WorkshopPlay, SpyGlassLensShowsNothingPastItsView)
{
    auto* spy = dynamic_cast<QstFieldSpyGlass*>(OpenPuzzle("telescope", "spy"));
    ASSERT_NE(spy, nullptr);
    const Image* back = spy->backPicture->image.get();
    const Rect view(int(spy->backPicture->x), int(spy->backPicture->y), back->width, back->height);
    const Point at(view.x + view.width + spy->radius + 10, view.y + view.height / 2);
    MoveTo(at.x, at.y);
    Frames(2);
    MemoryImage screen(nullptr);
    DrawAlone(spy, screen);
    int inLens = 0, untouched = 0;
    const int r = spy->radius - 15;
    for (int y = at.y - r; y <= at.y + r; ++y)
        for (int x = at.x - r; x <= at.x + r; ++x) {
            if ((x - at.x) * (x - at.x) + (y - at.y) * (y - at.y) > r * r || x < 0 || x >= 1024)
                continue;
            ++inLens;
            untouched += (screen.GetPixel(x, y) & 0xFFFFFF) == 0;
        }
    ASSERT_GT(inLens, 1000);
    EXPECT_GE(untouched * 10, inLens * 8) << untouched << " of " << inLens << " pixels";
}

TEST_F(WorkshopPlay, TheWinchsBubbleSaysTheChainIsWorkedByClicks)
{
    Lang::Instance().Reload(); // this data's texts, whatever ran before
    std::vector<std::u16string> said;
    scene->messageDelegate = [&](const std::u16string& text, float) { said.push_back(text); };
    OpenPuzzle("winch", "chain");
    scene->messageDelegate = nullptr;
    ASSERT_EQ(said.size(), 1u);
    const std::u16string& text = said[0];
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_NE(text.find(u"Click the hook"), std::u16string::npos);
    EXPECT_NE(text.find(u"post"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Drag"), std::u16string::npos) << "nothing of the chain is dragged";
    EXPECT_EQ(text.find(u"drag"), std::u16string::npos);
    // The posts before the chain is taken say why nothing happens, in words.
    said.clear();
    scene->messageDelegate = [&](const std::u16string& line, float) { said.push_back(line); };
    QstField* chain = scene->GetField("chain");
    ASSERT_NE(chain, nullptr);
    for (const char* post : {"post1", "post2"}) {
        ClickItem(chain, post);
        Frames(2);
    }
    scene->messageDelegate = nullptr;
    ASSERT_EQ(said.size(), 2u);
    for (const std::u16string& line : said) {
        EXPECT_EQ(line.find(u"workshop."), std::u16string::npos) << "a raw text key";
        EXPECT_NE(line, u"???");
    }
}

TEST_F(WorkshopPlay, ChainGoesFromTheHookToBothPostsAndOpensTheWinch)
{
    auto* chain = dynamic_cast<QstFieldChain*>(OpenPuzzle("winch", "chain"));
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->targets.size(), 2u);
    // A target before the chain is out does nothing for the chain.
    ClickItem(chain, "post1");
    EXPECT_FALSE(chain->active);
    ClickItem(chain, "hook");
    ASSERT_TRUE(chain->active);
    EXPECT_EQ(StateOf("post1"), "ready") << "the hook's own actions ran";
    // The rope follows the mouse.
    MoveTo(chain->x + 250, chain->y + 300);
    Frames(20);
    EXPECT_FALSE(chain->targets[0].layer->nodes.empty());
    EXPECT_TRUE(chain->targets[0].layer->IsTargetVisible());
    EXPECT_FALSE(chain->targets[1].layer->IsTargetVisible());
    // Only the current target takes the mouse while the chain is out.
    int px = 0, py = 0;
    ASSERT_TRUE(ItemLayerCentre(chain, "post2", px, py));
    MoveTo(px, py);
    EXPECT_EQ(chain->cursorType, QST_CURSOR_NONE);
    EXPECT_EQ(chain->hoveredLayer, nullptr);
    ClickItem(chain, "post1");
    EXPECT_EQ(chain->currentTarget, 1u);
    EXPECT_TRUE(chain->targets[1].layer->IsTargetVisible());
    Frames(10);
    ClickItem(chain, "post2");
    EXPECT_FALSE(chain->active);
    Frames(100);
    EXPECT_EQ(StateOf("winch"), "open");
    EXPECT_EQ(StateOf("post2"), "tied");
    EXPECT_FALSE(IsOnScreen("chain"));
    EXPECT_FALSE(chain->IsFinishing()) << "the drop's win actions did not run";
}

// The chain led round a post stays there: while the player leads it on,
// the close-up shows it from the drum to the first post, and the second
// post, once the chain is round it, shows it come from the first.
TEST_F(WorkshopPlay, ChainLedRoundThePostsRunsFromTheDrumToEachInTurn)
{
    auto* chain = dynamic_cast<QstFieldChain*>(OpenPuzzle("winch", "chain"));
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->targets.size(), 2u);
    const Point field = chain->GetScreenPosition();
    // Where the game hangs the chain from for each post (the drum, then
    // the first post), on the screen.
    auto anchor = [&](size_t target) {
        const QstLayer& layer = *chain->targets[target].layer;
        return std::pair<float, float>(float(field.x) + layer.x, float(field.y) + layer.y);
    };
    // The share of points along the middle of the run from a to b where
    // `drawn` holds within two pixels of the line.
    auto along = [](std::pair<float, float> a, std::pair<float, float> b,
                    const std::function<bool(int, int)>& drawn) {
        int hits = 0;
        constexpr int kPoints = 20;
        for (int i = 0; i < kPoints; ++i) {
            const float t = 0.15f + 0.7f * float(i) / float(kPoints - 1);
            const int x = int(a.first + (b.first - a.first) * t), y = int(a.second + (b.second - a.second) * t);
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = drawn(x + dx, y + dy);
            hits += found;
        }
        return float(hits) / float(kPoints);
    };
    auto draw = [&] {
        MemoryImage screen(nullptr);
        DrawAlone(chain, screen);
        return std::vector<uint32_t>(screen.Pixels(), screen.Pixels() + size_t(1024) * 768);
    };
    auto picture = [&](const std::string& item, const std::string& state, FRect& at) -> MemoryImage* {
        for (const auto& layer : chain->layers) {
            auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get());
            if (!itemLayer || itemLayer->GetItem()->name != item || itemLayer->GetState()->name != state)
                continue;
            auto* data = dynamic_cast<QstImageLayerData*>(layer->GetLayer()->data);
            if (!data)
                return nullptr;
            data->Load(); // a state not shown yet may not have its picture
            at = layer->GetRect();
            at.x += float(field.x);
            at.y += float(field.y);
            return dynamic_cast<MemoryImage*>(data->image.get());
        }
        return nullptr;
    };
    // The second post's top: the middle of its picture's highest opaque row.
    FRect postAt;
    MemoryImage* post = picture("post2", "idle", postAt);
    ASSERT_NE(post, nullptr);
    std::pair<float, float> secondPost(0.0f, 0.0f);
    for (int y = 0; y < post->height && secondPost.first == 0.0f; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < post->width; ++x)
            if ((post->GetPixel(x, y) >> 24) >= 128) {
                left = left < 0 ? x : left;
                right = x;
            }
        if (left >= 0)
            secondPost = {postAt.x + float(left + right) / 2.0f, postAt.y + float(y)};
    }

    MoveTo(field.x + 20, field.y + 40);
    Frames(20);
    const std::vector<uint32_t> bare = draw();
    ClickItem(chain, "hook");
    ClickItem(chain, "post1");
    ASSERT_EQ(chain->currentTarget, 1u);
    // The loose chain goes from the first post up to the right, away from the drum.
    MoveTo(int(secondPost.first) + 40, int(secondPost.second) - 60);
    Frames(30);
    const std::vector<uint32_t> led = draw();
    auto changed = [&](int x, int y) {
        const uint32_t p = led[size_t(y * 1024 + x)], q = bare[size_t(y * 1024 + x)];
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 40)
                return true;
        return false;
    };
    EXPECT_GE(along(anchor(0), anchor(1), changed), 0.9f) << "from the drum to the first post";
    FRect tiedAt;
    MemoryImage* tied = picture("post2", "tied", tiedAt);
    ASSERT_NE(tied, nullptr);
    auto opaque = [&](int x, int y) {
        const int px = x - int(tiedAt.x), py = y - int(tiedAt.y);
        return px >= 0 && py >= 0 && px < tied->width && py < tied->height && (tied->GetPixel(px, py) >> 24) >= 128;
    };
    EXPECT_GE(along(anchor(1), secondPost, opaque), 0.9f) << "from the first post to the second";
}

TEST_F(WorkshopPlay, ChainDroppedOnNothingRunsTheWinActionsAtEveryDropAndTheSkipStaysLive)
{
    auto* chain = dynamic_cast<QstFieldChain*>(OpenPuzzle("winch", "chain"));
    ASSERT_NE(chain, nullptr);
    const Rect inner = chain->GetInnerArea();
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE(drop);
        ClickItem(chain, "hook");
        ASSERT_TRUE(chain->active);
        ClickItem(chain, "post1");
        ASSERT_EQ(StateOf("post1"), "tied");
        ClickField(chain, float(inner.x + 10), float(inner.y + inner.height - 10));
        EXPECT_FALSE(chain->active);
        EXPECT_EQ(StateOf("post1"), "idle") << "the OnWin actions put the posts back at once";
        EXPECT_EQ(StateOf("post2"), "idle");
        EXPECT_EQ(StateOf("hook"), "hanging") << "the chain is back on its hook";
        EXPECT_FALSE(chain->IsFinishing()) << "a drop is no finished puzzle";
        EXPECT_TRUE(chain->IsOpened());
        Frames(30); // the hook fades back in
        EXPECT_FALSE(chain->targets[0].layer->IsTargetVisible());
        EXPECT_TRUE(IsOnScreen("chain"));
    }
    // The skip button still wins after the drops.
    WaitAndSkip(chain);
    Frames(100);
    EXPECT_TRUE(chain->IsFinishing());
    EXPECT_EQ(StateOf("winch"), "open") << "the skip ran the OnWin actions";
}

TEST_F(WorkshopPlay, MummyTakesThreeAimedHitsAndWins)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    StartFireMode(mummy);
    EXPECT_EQ(StateOf("mummy"), "awake");
    EXPECT_TRUE(mummy->IsPoolFireMode());
    for (int hit = 1; hit <= 3; ++hit) {
        AimAndClick(mummy, "mummy");
        EXPECT_EQ(mummy->hits, hit);
        if (hit < 3) {
            EXPECT_TRUE(mummy->fireMode);
            EXPECT_EQ(mummy->cursorPhase, 1);
            // Within the pause a click is swallowed.
            AimAndClick(mummy, "bandage");
            EXPECT_EQ(mummy->hits, hit);
            Frames(110);
        }
    }
    EXPECT_FALSE(mummy->fireMode);
    EXPECT_FALSE(mummy->IsPoolFireMode());
    EXPECT_FALSE(mummy->IsFinishing()) << "the last hit runs the win actions at once, unmarked";
    EXPECT_EQ(StateOf("mummy"), "down") << "in the same click";
    EXPECT_EQ(mummy->virtualOffset, Point()) << "the pointer's offset is given back";
    ExpectWonAndSaved("mummy", "sarcophagus", false);
    EXPECT_EQ(StateOf("mummy"), "down");
    // The mummy crumbles in a burst of its own-kind dust.
    cGlobalParticles* global = cGlobalParticles::Instance();
    ASSERT_NE(global, nullptr);
    bool dust = false;
    for (size_t i = 0; i < global->EffectCount(); ++i)
        dust = dust || (global->EffectAt(i) && global->EffectAt(i)->IsOwnFormat());
    EXPECT_TRUE(dust);
}

// A player strikes on after the third hit, where the mummy stood: a strike
// while the close-up fades is the close-up's and takes nothing; one after
// it has gone takes nothing of the room behind it either (the winch is
// wound by then).
TEST_F(WorkshopPlay, StrikesAfterTheMummyFellReachNothingBehindIt)
{
    scene->GetItem("winch")->SetState("open", true);
    auto* mummy = OpenMummyAndHitOnce();
    ASSERT_NE(mummy, nullptr);
    Frames(110);
    AimAndClick(mummy, "mummy");
    Frames(110);
    int px = 0, py = 0;
    ASSERT_TRUE(ItemLayerCentre(mummy, "mummy", px, py));
    AimAndClick(mummy, "mummy");
    ASSERT_FALSE(mummy->fireMode) << "the third hit";
    auto states = [&] {
        std::map<std::string, std::string> all;
        for (const auto& [name, item] : scene->items)
            all[name] = StateOf(name);
        return all;
    };
    const std::map<std::string, std::string> won = states();
    Click(px, py); // while it fades
    Frames(60);
    ASSERT_FALSE(IsOnScreen("mummy"));
    Click(px, py); // where it was
    Frames(60);
    EXPECT_EQ(scene->onScreenFields.size(), 1u) << scene->onScreenFields.back()->name;
    EXPECT_EQ(states(), won);
}

TEST_F(WorkshopPlay, MummyClosedWhileAimingIsWonAfterOpeningItAgain)
{
    auto* mummy = OpenMummyAndHitOnce();
    ASSERT_NE(mummy, nullptr);
    Frames(110);
    ClickControl(mummy, mummy->GetCloseControl(), mummy->virtualOffset.x, mummy->virtualOffset.y);
    Frames(60);
    ASSERT_FALSE(IsOnScreen("mummy"));
    EXPECT_EQ(StateOf("mummy"), "awake");
    EXPECT_TRUE(mummy->fireMode) << "the aiming waits for the close-up";
    EXPECT_FALSE(mummy->IsPoolFireMode()) << "meanwhile the inventory is the player's";
    EXPECT_EQ(mummy->virtualOffset, Point());
    // Open again: the aiming goes on where it was, and three hits win.
    mummy = dynamic_cast<QstFieldMummy*>(OpenPuzzle("sarcophagus", "mummy"));
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->IsPoolFireMode());
    HitUntilWon(mummy);
    EXPECT_FALSE(mummy->fireMode);
    EXPECT_FALSE(mummy->IsPoolFireMode());
    ExpectWonAndSaved("mummy", "sarcophagus", false);
    EXPECT_EQ(StateOf("mummy"), "down");
}

TEST_F(WorkshopPlay, MummyMissShowsTheMessageAndPausesAndTheSecondTargetCounts)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    StartFireMode(mummy);
    const Rect inner = mummy->GetInnerArea();
    ClickField(mummy, float(inner.x + 5 - mummy->virtualOffset.x), float(inner.y + 5 - mummy->virtualOffset.y));
    EXPECT_EQ(mummy->cursorPhase, 2);
    EXPECT_EQ(mummy->hits, 0);
    AimAndClick(mummy, "mummy");
    EXPECT_EQ(mummy->hits, 0) << "a click within the pause does nothing";
    Frames(110);
    EXPECT_EQ(mummy->cursorPhase, 0);
    AimAndClick(mummy, "bandage");
    EXPECT_EQ(mummy->hits, 1);
    EXPECT_FLOAT_EQ(mummy->speedTarget, 1.2f);
}

TEST_F(WorkshopPlay, MummyWithAHitCountOfZeroEndsAtTheFirstHit)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    mummy->hitCount = 0;
    StartFireMode(mummy);
    AimAndClick(mummy, "mummy");
    EXPECT_FALSE(mummy->fireMode);
    ExpectWonAndSaved("mummy", "sarcophagus", false);
}

TEST_F(WorkshopPlay, MummyWithoutTheTargetStateLetsThePoolDragTheTorch)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    scene->GetItem("mummy")->SetState("down", true);
    QstItem* torch = scene->GetItem("torch");
    EXPECT_TRUE(scene->CanTakePoolItem(torch, torch->GetCurrentState()));
    EXPECT_FALSE(mummy->fireMode);
}

TEST_F(WorkshopPlay, MummyMovesTheSystemPointerWhereItMayAndKeepsAnOffsetWhereNot)
{
    auto* mummy = OpenMummy();
    ASSERT_NE(mummy, nullptr);
    auto& cursors = static_cast<HeadlessCursors&>(env.windows.Cursors());
    app.WindowState().SetActive(true); // the window has the activation: the application the focus
    app.OnActiveChanged();
    app.WindowState().SetMouseInside(true);
    cursors.warps.clear();
    StartFireMode(mummy);
    EXPECT_FALSE(cursors.warps.empty()) << "the raise moved the system pointer";
    EXPECT_EQ(mummy->virtualOffset, Point());
    app.WindowState().SetMouseInside(false);
    const size_t warps = cursors.warps.size();
    const Point before = mummy->appliedOffset;
    Frames(30);
    EXPECT_EQ(cursors.warps.size(), warps);
    EXPECT_EQ(mummy->virtualOffset.x, mummy->appliedOffset.x - before.x) << "the same wander, kept as an offset";
    EXPECT_EQ(mummy->virtualOffset.y, mummy->appliedOffset.y - before.y);
    EXPECT_NE(mummy->virtualOffset, Point()) << "the pointer wandered";
}

} // namespace Quib::WorkshopPuzzleTests
