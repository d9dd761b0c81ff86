#pragma once
#include <functional>
#include <string>

namespace Quib {

class QstItem;
class QstTutor;
class Widget;

// What the adventure board lends the pool of its scene's cluster: the
// pick-up check, the tooltip and the tutorial. The pool outlives its
// boards, and the next board sets its hooks before the last one goes: a
// going board clears only its own.
class QstPoolBoardHooks {
public:
    void Set(const Widget* owner, std::function<bool(QstItem* item, const std::string& state)> canTake,
             std::function<void(const std::u16string& text, float seconds)> tooltip,
             std::function<QstTutor*()> tutor);
    void Clear(const Widget* owner);
    // The scene's tutorial; null without one.
    QstTutor* Tutor() const { return getTutor ? getTutor() : nullptr; }

    const Widget* board = nullptr;
    std::function<bool(QstItem* item, const std::string& state)> canTakeItem;
    std::function<void(const std::u16string& text, float seconds)> showTooltip;
    std::function<QstTutor*()> getTutor;
};

} // namespace Quib
