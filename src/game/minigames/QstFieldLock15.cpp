/*
 * A rotation puzzle on a 3 x 3 grid: each of four locks turns the 2 x 2 block of tiles around it,
 * once an inventory key is in every lock. Rotate shifts the tiles one cell along the block's cycle
 * and sets new targets. Update then slides the tiles and turns the keyed locks together over about
 * a second, settles them and checks whether every tile is on its home cell. A solved grid wins and
 * is scrambled again. The saved state keeps each keyed lock's angle and the tile homes per cell,
 * and loading restores them.
 */
#include "src/game/minigames/QstFieldLock15.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Quib {

namespace {
constexpr double kLockPi = 3.141592653589793;
} // namespace

QstFieldLock15::QstFieldLock15(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
}

bool QstFieldLock15::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    background = LoadFieldPicture(context, "back_clear", this, true);
    if (background) {
        // The clear background is also added as a hidden image layer of the field, loaded at once.
        auto data = std::make_unique<QstImageLayerData>(background->z);
        data->SetResource(context.directory, background->name);
        data->forceLoad = true;
        auto made = std::make_unique<QstImageLayer>(std::move(data));
        QstImageLayer* image = made.get();
        image->x = background->x;
        image->y = background->y;
        auto fieldLayer = std::make_unique<QstFieldLayer>(std::move(made));
        fieldLayer->SetField(this);
        layers.push_back(std::move(fieldLayer));
        image->SetVisible(false, true);
    }
    lockedOverlay = LoadFieldPicture(context, "back_redy", this, true);
    // Tile i starts on cell i with picture i. cellPictures keeps the pictures by cell, and their
    // places serve as the cells' positions.
    tiles.assign(9, Tile());
    cellPictures.assign(9, nullptr);
    for (int i = 0; i < 9; ++i) {
        MinigamePicture* p = LoadFieldPicture(context, StrFormat("%02d", i + 1), this, true);
        cellPictures[size_t(i)] = p;
        tiles[size_t(i)].picture = p;
        tiles[size_t(i)].home = i;
    }
    locks.assign(4, Lock());
    for (int k = 1; k <= 4; ++k) {
        Lock& lock = locks[size_t(k - 1)];
        lock.lockPicture = LoadFieldPicture(context, StrFormat("zamok_%02d/round_%02d", k, k), this, true);
        lock.keyPicture = LoadFieldPicture(context, StrFormat("zamok_%02d/key_%02d", k, k), this, true);
    }
    keyNames.assign(4, std::string());
    for (int k = 1; k <= 4; ++k) {
        // Every lock needs its key name: a missing key1 to key4 fails the whole load.
        if (!element.GetAttr(StrFormat("key%d", k).c_str(), keyNames[size_t(k - 1)]))
            return false;
    }
    skipShown = false;
    // Scramble snaps the tiles but leaves moving set, so the first second passes as a move with
    // nothing to slide; clicks wait for it, and then a solve check runs.
    Scramble();
    return true;
}

void QstFieldLock15::SetTileTarget(int cell, bool snap)
{
    Tile& tile = tiles[size_t(cell)];
    const MinigamePicture* place = cellPictures[size_t(cell)];
    // The old target becomes the start, so the animation runs from where the tile last rested to
    // the place of the cell it now occupies.
    tile.xStart = tile.xTarget;
    tile.xTarget = place ? place->x : 0.0f;
    tile.yStart = tile.yTarget;
    tile.yTarget = place ? place->y : 0.0f;
    // Snapping puts the start, the target and the drawn place together, so there is nothing left
    // to animate.
    if (snap) {
        tile.x = tile.xStart = tile.xTarget;
        tile.y = tile.yStart = tile.yTarget;
    }
}

void QstFieldLock15::SnapAllTiles()
{
    for (int cell = 0; cell < 9; ++cell)
        SetTileTarget(cell, true);
}

void QstFieldLock15::Rotate(int block, bool forward)
{
    if (block < 0 || block > 3 || tiles.size() != 9)
        return;
    int32_t cells[4] = {kBlocks[block][0], kBlocks[block][1], kBlocks[block][2], kBlocks[block][3]};
    // Swapping the second and fourth cells walks the cycle backwards.
    if (!forward)
        std::swap(cells[1], cells[3]);
    // The carried tile moves one cell along the cycle at each swap. For block 0 forward, the tile
    // on cell 0 goes to 1, 1 to 4, 4 to 3 and 3 back to 0; backward, it is 0 to 3, 3 to 4, 4 to 1
    // and 1 to 0.
    Tile carried = tiles[size_t(cells[0])];
    for (int i = 0; i < 4; ++i) {
        const int32_t c = cells[(i + 1) % 4];
        std::swap(carried, tiles[size_t(c)]);
        SetTileTarget(c, false);
    }
    moving = true;
}

void QstFieldLock15::Scramble()
{
    // Five backward turns of random blocks. Each turn is a 4-cycle, an odd permutation, so five of
    // them never give back the solved order, and forward turns can undo them.
    for (int i = 0; i < 5; ++i)
        Rotate(int(MersenneNext() & 3), false);
    SnapAllTiles();
}

bool QstFieldLock15::AllKeysIn() const
{
    for (const Lock& lock : locks)
        if (!lock.inserted)
            return false;
    // Without any locks this is false.
    return !locks.empty();
}

bool QstFieldLock15::UseItem(int px, int py, const std::string& itemName, const std::string&)
{
    // Items come as "scene:item"; the key names may be either form.
    const size_t colon = itemName.find(':');
    // Everything after the first colon: "hall:key" gives "key".
    const std::string shortName = colon == std::string::npos ? itemName : itemName.substr(colon + 1);
    bool inserted = false;
    for (const std::string& key : keyNames) {
        // Only the first key name that matches is used, and it goes into any lock under the point.
        if (key.empty() || (key != itemName && key != shortName))
            continue;
        for (Lock& lock : locks) {
            if (!PictureHitAt(lock.lockPicture, px, py))
                continue;
            // A lock that holds its key already takes nothing.
            inserted = inserted || !lock.inserted;
            lock.inserted = true;
            // The last key to go in makes the skip control visible.
            if (AllKeysIn()) {
                skipShown = true;
                GetSkipControl()->SetVisible(true, false);
            }
        }
        break;
    }
    return inserted;
}

void QstFieldLock15::OnMouseDownButton(int px, int py, int button, int count)
{
    // A turn needs every key in and no move in progress. Button 0 turns forward and button 1
    // backward; other buttons do nothing here.
    if (AllKeysIn() && !moving && (button == 0 || button == 1)) {
        for (int k = 1; k <= 4; ++k) {
            Lock& lock = locks[size_t(k - 1)];
            if (!lock.inserted || !PictureHitAt(lock.lockPicture, px, py))
                continue;
            const bool forward = button == 0;
            PlaySoundEffect(StrFormat("key_%02d", k));
            Rotate(k - 1, forward);
            // Forward turns the lock back by half a turn from where it last rested, and backward
            // turns it on by half a turn.
            lock.angleTarget = float(double(lock.angleStart) + (forward ? -kLockPi : kLockPi));
            break;
        }
    }
    // The base handler gets every click, whether it turned a lock or not.
    QstFieldMinigame::OnMouseDownButton(px, py, button, count);
}

void QstFieldLock15::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    // The locked overlay fades out over about a second once every key is in.
    ApproachFloat(lockedFade, seconds, AllKeysIn() ? 0.0f : 1.0f);
    if (!moving)
        return;
    // moveProgress runs from 0 to 1 at one unit per second, and tiles and locks are placed
    // linearly along it, so a turn takes about a second.
    if (ApproachFloat(moveProgress, seconds, 1.0f))
        moving = false;
    const float t = moveProgress;
    for (Tile& tile : tiles) {
        tile.x = tile.xStart + (tile.xTarget - tile.xStart) * t;
        tile.y = tile.yStart + (tile.yTarget - tile.yStart) * t;
    }
    for (Lock& lock : locks)
        if (lock.inserted)
            lock.angle = lock.angleStart + (lock.angleTarget - lock.angleStart) * t;
    // Settling runs only at the end of a move: the reached targets become the next starts, and the
    // progress returns to 0.
    if (moving)
        return;
    moveProgress = 0.0f;
    for (Tile& tile : tiles) {
        tile.xStart = tile.xTarget;
        tile.yStart = tile.yTarget;
    }
    for (Lock& lock : locks)
        lock.angleStart = lock.angleTarget;
    CheckSolved();
}

void QstFieldLock15::CheckSolved()
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].home != int32_t(i))
            return;
    PlaySoundEffect("open_door");
    Win();
    // The move is stopped before Scramble, which sets it again: the next second passes as an empty
    // move that ends in another check.
    moveProgress = 0.0f;
    moving = false;
    Scramble();
}

std::array<int32_t, 9> QstFieldLock15::Arrangement() const
{
    std::array<int32_t, 9> homes{};
    for (size_t i = 0; i < 9 && i < tiles.size(); ++i)
        homes[i] = tiles[i].home;
    return homes;
}

void QstFieldLock15::SetArrangement(const std::array<int32_t, 9>& homes)
{
    if (tiles.size() != 9)
        return;
    for (size_t i = 0; i < 9; ++i) {
        tiles[i].home = homes[i];
        // Each tile takes the picture of its home; the homes must be 0 to 8, as ParseArrangement
        // ensures.
        tiles[i].picture = cellPictures[size_t(homes[i])];
    }
    SnapAllTiles();
}

bool QstFieldLock15::ParseArrangement(const std::string& text, std::array<int32_t, 9>& homes)
{
    bool seen[9] = {};
    size_t count = 0;
    size_t start = 0;
    // The <= lets the piece after the last comma be read; a trailing comma leaves an empty piece,
    // and that fails.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        // Each piece is a single digit from 0 to 8, and a tenth piece fails. For example,
        // "0,1,2,3,4,5,6,7,8" is the solved grid.
        if (part.empty() || part.size() > 1 || part[0] < '0' || part[0] > '8' || count >= 9)
            return false;
        const int32_t cell = part[0] - '0';
        if (seen[cell])
            return false;
        seen[cell] = true;
        homes[count++] = cell;
        start = end + 1;
    }
    // Fewer than nine pieces also fail; empty text fails at its first piece, which is empty.
    return count == 9;
}

void QstFieldLock15::Draw(Graphics& g)
{
    g.SaveState();
    const Color base = BeginPuzzlePass(g);
    // The background, tiles and locked overlay are drawn under whatever the base draws; the keyed
    // locks are drawn over it.
    DrawPicture(g, background);
    for (const Tile& tile : tiles)
        if (tile.picture && tile.picture->image)
            g.DrawImageAt(tile.picture->image.get(), int(tile.x - float(x)), int(tile.y - float(y)));
    if (lockedFade > 0.0f) {
        g.color = MultiplyColors(base, ColorWithAlpha(lockedFade, Color::White));
        DrawPicture(g, lockedOverlay);
        g.color = base;
    }
    g.RestoreState();
    QstFieldMinigame::Draw(g);
    g.SaveState();
    BeginPuzzlePass(g);
    for (const Lock& lock : locks) {
        if (!lock.inserted)
            continue;
        for (const MinigamePicture* p : {lock.lockPicture, lock.keyPicture}) {
            if (p && p->image)
                DrawPictureRotated(g, p, lock.angle, float(p->image->width / 2), float(p->image->height / 2));
        }
    }
    g.RestoreState();
}

bool QstFieldLock15::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    for (size_t i = 0; i < locks.size(); ++i)
        if (locks[i].inserted)
            SetAttrFloat(element, StrFormat("lock%d", int(i)).c_str(), locks[i].angleTarget);
    std::string parts;
    // Rotate has already moved the tiles between cells, so a save during a move keeps the
    // arrangement after it.
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i)
            parts += ",";
        // The same form ParseArrangement reads: "1,0,2,3,4,5,6,7,8" when the tiles on cells 0 and
        // 1 are swapped.
        parts += StrFormat("%d", tiles[i].home);
    }
    element.SetAttr(parts, "parts");
    return true;
}

bool QstFieldLock15::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    bool any = false;
    for (int i = 0; i < 4; ++i)
        any = any || element.HasAttr(StrFormat("lock%d", i).c_str());
    // Without any lock attribute the saved state holds no play of this lock, and the scrambled
    // tiles stay.
    if (!any)
        return true;
    if (openedFlag)
        *openedFlag = true;
    for (int i = 0; i < 4 && size_t(i) < locks.size(); ++i) {
        const std::string attr = StrFormat("lock%d", i);
        if (!element.HasAttr(attr.c_str()))
            continue;
        float angle = element.GetAttrFloat(attr.c_str(), 0.0f);
        // A non-finite angle becomes 0.
        if (!std::isfinite(angle))
            angle = 0.0f;
        Lock& lock = locks[size_t(i)];
        lock.inserted = true;
        // The lock comes to rest at its saved angle, with nothing to animate.
        lock.angle = lock.angleStart = lock.angleTarget = angle;
    }
    const std::string parts = element.GetAttrDefault("parts", "");
    if (!parts.empty()) {
        std::array<int32_t, 9> homes{};
        if (ParseArrangement(parts, homes) && tiles.size() == 9)
            SetArrangement(homes);
        else
            QUIB_LOG_ERROR("Lock \"%s\": saved tiles \"%s\" are not an arrangement of the nine tiles; kept the "
                           "scrambled ones",
                           name, parts);
    }
    if (AllKeysIn()) {
        skipShown = true;
        // With all keys in, the overlay is gone at once instead of fading out.
        lockedFade = 0.0f;
    }
    return true;
}

} // namespace Quib
