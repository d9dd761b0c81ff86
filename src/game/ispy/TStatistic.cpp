/*
 * Watches the level's messages to spot a run of quick misses. Frame ticks advance a clock only
 * while the level is unblocked, and each miss records the clock time. Taking an element forgets
 * every recorded miss.
 */
#include "src/game/ispy/TStatistic.h"

#include <cmath>

namespace Quib {

TStatistic::TStatistic()
{
    for (int32_t id : {MSG_MISS, MSG_ELEMENT_TAKEN, MSG_LEVEL_UNBLOCKED, MSG_LEVEL_BLOCKED, MSG_FRAME_TICK})
        Subscribe(this, id);
}

void TStatistic::OnMessage(int32_t id, TMessenger*, TMessageData* data)
{
    switch (id) {
    case MSG_FRAME_TICK:
        if (running && data)
            clock += data->floatValue;
        break;
    case MSG_ELEMENT_TAKEN:
        missTimes.clear();
        break;
    case MSG_LEVEL_BLOCKED:
        running = false;
        break;
    case MSG_LEVEL_UNBLOCKED:
        running = true;
        break;
    case MSG_MISS:
        if (!running)
            break;
        missTimes.push_back(clock);
        // On the fourth recorded miss, if the first and third came within threshold clock units,
        // it sends a burst and clears the history, so the next burst needs fresh misses.
        if (missTimes.size() > 3 && std::fabs(missTimes[0] - missTimes[2]) < threshold) {
            missTimes.clear();
            TMessageData burst(int32_t(20));
            Send(this, MSG_MISS_BURST, &burst);
        }
        break;
    default:
        break;
    }
}

} // namespace Quib
