/*
 * Connects the pool to the widget tree. Every mouse and drawing callback is passed on to the pool
 * whenever the pool is non-null, and the widget's bounds follow the strip's position and size each
 * update. The widget owns the board of flying and dragged items, which hangs from the widget
 * manager, not from this widget; it is attached when this widget joins a manager and detached when
 * it leaves.
 */
#include "src/game/quest/QstPoolWidget.h"

#include "framework/widgets/WidgetManager.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolItemExtBase.h"

namespace Quib {

QstPoolWidget::QstPoolWidget(QstPoolData* owner) : pool(owner), board(std::make_unique<QstPoolExtBoard>(owner))
{
    if (pool) {
        // Every extension the pool hands out goes onto the board, which takes ownership.
        pool->AddExtensionListener(this, [this](std::unique_ptr<QstPoolItemExtBase> extension) {
            board->Add(std::move(extension));
        });
        PlaceAtStrip();
    }
}

QstPoolWidget::~QstPoolWidget()
{
    // Stops listening before the board is destroyed, so no extension can reach a board that is
    // gone. The board is detached before it is reset, so its parent keeps no pointer to it.
    if (pool)
        pool->RemoveExtensionListener(this);
    if (board && board->parent)
        board->parent->DetachChild(board.get());
    board.reset();
}

void QstPoolWidget::PlaceAtStrip()
{
    if (!pool)
        return;
    const QstPoolStrip& strip = pool->strip;
    SetBounds(strip.x, strip.y, strip.width, strip.visibleHeight);
}

void QstPoolWidget::Update()
{
    Widget::Update();
    // Re-places the widget only when its position or size no longer matches the strip, since the
    // layout may be read after the widget is built.
    if (pool && (x != pool->strip.x || y != pool->strip.y || width != pool->strip.width ||
                 height != pool->strip.visibleHeight))
        PlaceAtStrip();
    // Redrawn every update because the strip slides, scrolls and magnifies.
    Invalidate();
}

void QstPoolWidget::Draw(Graphics& g)
{
    if (pool)
        pool->Draw(g);
}

bool QstPoolWidget::AcceptsPoint(int px, int py)
{
    // Only the strip's opaque pixels catch the mouse, so points over transparent parts go to
    // whatever lies beneath.
    return pool && pool->IsOverStrip(px, py);
}

void QstPoolWidget::OnMouseMove(int px, int py)
{
    if (pool)
        pool->MouseMove(px, py);
}

void QstPoolWidget::OnMouseDrag(int px, int py)
{
    if (pool)
        pool->MouseDrag(px, py);
}

void QstPoolWidget::OnMouseLeave()
{
    Widget::OnMouseLeave();
    if (pool)
        pool->ClearHover();
}

void QstPoolWidget::OnMouseDownButton(int px, int py, int button, int count)
{
    if (pool)
        pool->MouseDown(px, py, button, count);
}

void QstPoolWidget::OnMouseUpButton(int px, int py, int button, int count)
{
    if (pool)
        pool->MouseUp(px, py, button, count);
}

void QstPoolWidget::OnAttachedToManager(WidgetManager* widgetManager)
{
    Widget::OnAttachedToManager(widgetManager);
    // The board is attached once, and only when it has no parent.
    if (widgetManager && board && !board->parent)
        widgetManager->AttachChild(board.get());
}

void QstPoolWidget::OnDetachedFromManager(WidgetManager* widgetManager)
{
    // The board leaves before the base class's detach runs.
    if (board && board->parent)
        board->parent->DetachChild(board.get());
    Widget::OnDetachedFromManager(widgetManager);
}

} // namespace Quib
