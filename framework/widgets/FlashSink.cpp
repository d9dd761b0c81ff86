/*
 * Passes each movie command and its argument straight on to the widget that owns this sink.
 */
#include "framework/widgets/FlashSink.h"

#include "framework/widgets/FlashWidget.h"

namespace Quib {

void FlashSink::OnMovieCommand(const std::string& command, const std::string& argument)
{
    widget->OnFSCommand(command, argument);
}

} // namespace Quib
