/*
 * Builds in-memory fixtures for pool tests: a fake scene that owns items with bare states and
 * records requested actions, opaque picture layers, a scoped lang.ini, and a strip layout that a
 * pool loads. StripPool binds a pool to that layout and to a mouse position held in its own
 * fields, so updates see whatever MouseAt last set. DrawOnClearScreen renders a callback onto an
 * all-zero 1024 x 768 image for pixel checks.
 */
#include "tests/quest/PoolTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileNames.h"
#include "src/Lang.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/actions/QstAction.h"
#include "tests/support/TempDir.h"

#include <vector>

namespace Quib::Testing {

QstItem* PoolFakeScene::AddItem(const std::string& itemName, const std::vector<std::string>& states)
{
    auto item = std::make_unique<QstItem>(this, itemName);
    // Each name gets a state owned by the item; a repeated name replaces the earlier state.
    for (const std::string& s : states)
        item->states[s] = std::make_unique<QstItemState>(item.get(), s);
    if (!states.empty()) {
        // The first listed state becomes both current and start state; with no states both keep
        // their constructed values.
        item->currentState = item->states[states.front()].get();
        item->startState = states.front();
    }
    // The pointer is taken before the move; adding an existing name replaces and destroys the
    // earlier item.
    QstItem* raw = item.get();
    items[itemName] = std::move(item);
    return raw;
}

std::unique_ptr<QstAction> PoolFakeScene::DoCreateAction(QstItem*, const std::string& dataName)
{
    // Only records the name and creates nothing, so tests check createdActions instead of running
    // actions.
    createdActions.push_back(dataName);
    return nullptr;
}

std::unique_ptr<PsdPictureLayer> MakeOpaqueLayer(const std::string& name, int x, int y, int w, int h)
{
    auto layer = std::make_unique<PsdPictureLayer>();
    layer->name = name;
    layer->x = layer->homeX = x;
    layer->y = layer->homeY = y;
    auto* image = new MemoryImage();
    // w * h is computed in size_t so large sizes don't overflow int.
    std::vector<uint32_t> words(size_t(w) * size_t(h), 0xff806040u);
    image->AssignPixels(words.data(), w, h, true);
    layer->TakeImage(std::unique_ptr<Image>(image));
    layer->loadPending = false;
    return layer;
}

namespace {

std::string PoolUtf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

} // namespace

struct PoolTextsScope::Folder {
    TempDir dir;
    std::unique_ptr<ScopedWorkingDirectory> cwd;
};

PoolTextsScope::PoolTextsScope(const std::u16string& iniText) : folder(std::make_unique<Folder>())
{
    // The little-endian byte-order mark comes first: u"A" is written as FF FE 41 00.
    folder->dir.WriteFile("res/lang.ini", "\xFF\xFE" + PoolUtf16Bytes(iniText));
    ClearDirectoryCache();
    // Working directory changes after the cache is cleared and before Reload, so Reload reads this
    // file.
    folder->cwd = std::make_unique<ScopedWorkingDirectory>(folder->dir.Path());
    Lang::Instance().Reload();
}

PoolTextsScope::~PoolTextsScope()
{
    // Restore the directory first so the reload reads the game's own lang.ini.
    folder->cwd.reset();
    ClearDirectoryCache();
    Lang::Instance().Reload();
}

StripLayout::StripLayout()
{
    picture.layers.push_back(MakeOpaqueLayer("inventory/inventory", kStripX, kStripY, 700, 120));
    picture.layers.push_back(MakeOpaqueLayer("inventory/lowarrow", kStripX + 320, kStripY - 20, 60, 20));
    picture.layers.push_back(MakeOpaqueLayer("inventory/lowerline", kStripX, 758, 700, 10));
    picture.layers.push_back(MakeOpaqueLayer("inventory/place", kStripX, kStripY, 700, 120));
    // Cell 1 at board (150 + 20, 648 + 10) = (170, 658); cell 2 at x 170 + 100 + 10 = 280.
    picture.layers.push_back(MakeOpaqueLayer("inventory/1", kStripX + kCellX, kStripY + kCellY, kCell, kCell));
    picture.layers.push_back(
        MakeOpaqueLayer("inventory/2", kStripX + kCellX + kCell + kGap, kStripY + kCellY, kCell, kCell));
}

StripPool::StripPool() : pool(std::make_unique<QstPoolData>())
{
    // The pool points into layout, which is declared before pool and so is destroyed after it.
    pool->layout = &layout.picture;
    pool->mousePosition = [this]() { return TPoint<int>(mouseX, mouseY); };
    pool->LoadLayout();
}

StripPool::~StripPool() = default;

void StripPool::MouseAt(int boardX, int boardY)
{
    mouseX = boardX;
    mouseY = boardY;
    // Board (170, 658) becomes strip (20, 10), the first cell's corner.
    pool->MouseMove(boardX - StripLayout::kStripX, boardY - StripLayout::kStripY);
}

void StripPool::Run(int updates, float dt)
{
    for (int i = 0; i < updates; ++i)
        pool->Update(dt);
}

std::unique_ptr<MemoryImage> DrawOnClearScreen(int x, int y, const std::function<void(Graphics&)>& draw)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> clear(1024 * 768, 0);
    image->AssignPixels(clear.data(), 1024, 768, true);
    Graphics g(image.get());
    // Drawing at (0, 0) lands at (x, y).
    g.transX = float(x);
    g.transY = float(y);
    g.clipRect = Rect(0, 0, 1024, 768);
    draw(g);
    return image;
}

} // namespace Quib::Testing
