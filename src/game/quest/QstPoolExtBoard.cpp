/*
 * A full-screen widget above the board that owns the flying and dragged pool items, updates them
 * in order and deletes finished ones. Each item that leaves is reported to the pool through
 * ForgetExtension, so the pool's drag never points at a deleted picture. This covers items that
 * finish and items deleted with the board.
 */
#include "src/game/quest/QstPoolExtBoard.h"

#include "framework/graphics/Graphics.h"
#include "src/ui/GameAppHost.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolItemExtBase.h"

namespace Quib {

QstPoolExtBoard::QstPoolExtBoard(QstPoolData* owner) : pool(owner)
{
    mouseVisible = false;
    zOrder = kZOrder;
    if (GameAppHost* app = GetGameAppHost())
        SetBounds(0, 0, app->AppWidth(), app->AppHeight());
}

QstPoolExtBoard::~QstPoolExtBoard()
{
    // The pool must not keep a drag that goes away here.
    if (pool) {
        for (const auto& item : items)
            pool->ForgetExtension(item.get());
    }
    items.clear();
}

void QstPoolExtBoard::Add(std::unique_ptr<QstPoolItemExtBase> extension)
{
    if (extension)
        items.push_back(std::move(extension));
}

void QstPoolExtBoard::UpdateItems(float seconds)
{
    UpdatePoolItems(items, seconds, [this](const QstPoolItemExtBase* item) {
        if (pool)
            pool->ForgetExtension(item);
    });
    // The widget is invalidated only while items remain, so it is redrawn while they move.
    if (!items.empty())
        Invalidate();
}

void QstPoolExtBoard::Draw(Graphics& g)
{
    g.color = Color::White;
    for (const auto& item : items)
        item->Draw(g);
}

} // namespace Quib
