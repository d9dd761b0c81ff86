#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace Quib {

class QstPoolItemExtBase;
class Widget;

// Where the pool's new flying and dragged items go: to the first listener
// (the inventory widget's board), or, with none, into a list of the pool's
// own that the pool updates itself.
class QstPoolExtensions {
public:
    using Listener = std::function<void(std::unique_ptr<QstPoolItemExtBase> extension)>;

    QstPoolExtensions();
    QstPoolExtensions(const QstPoolExtensions&) = delete;
    QstPoolExtensions& operator=(const QstPoolExtensions&) = delete;
    ~QstPoolExtensions();

    void Hand(std::unique_ptr<QstPoolItemExtBase> extension);
    // owner (the widget showing the pool) only names the listener for its
    // removal; a second listener of one owner replaces the first.
    void AddListener(const Widget* owner, Listener listener);
    void RemoveListener(const Widget* owner);
    // Updates the items kept here; each one done is told to `finished`,
    // then deleted.
    void UpdateKept(float dt, const std::function<void(const QstPoolItemExtBase* extension)>& finished);
    // Deletes the items kept here.
    void ClearKept();

private:
    struct Entry {
        const Widget* owner;
        Listener function;
    };
    std::vector<Entry> listeners;
    std::vector<std::unique_ptr<QstPoolItemExtBase>> kept;
};

} // namespace Quib
