/*
 * Implements the board's start and per-frame cycle around FrameTimer, stepping the Process list
 * only while stepsProcesses is set.
 */
#include "src/ui/BaseBoard.h"

#include "framework/files/FrameTimer.h"
#include "framework/files/Process.h"

namespace Quib {

BaseBoard::BaseBoard(bool loading) : needsLoading(loading) {}

void BaseBoard::Start()
{
    FrameTimer::GetInstance().Reset();
    OnStart();
}

void BaseBoard::Update()
{
    // The value Step returns drives both the Process list and UpdateBoard.
    const float average = FrameTimer::GetInstance().Step();
    if (stepsProcesses)
        Process::StepAll(average);
    UpdateBoard(average);
    ++updateCount;
    Invalidate();
}

} // namespace Quib
