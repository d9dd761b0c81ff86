/*
 * Records diagnostic output for tests: each debug line and each message box is appended under one
 * mutex, and each box is answered with the next value scripted in answers, or with DefaultAnswer
 * for its style once the script is used up. Constructing it installs it as the message sink and
 * destroying it sets the sink to null.
 */
#pragma once
#include "platform/MessageSink.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Quib {

// Records every message and box; boxes answer from a script, then with the
// first button. Installs itself for its lifetime.
class CapturingSink : public MessageSink {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned style;
    };

    CapturingSink() { SetMessageSink(this); }
    ~CapturingSink() override { SetMessageSink(nullptr); }
    CapturingSink(const CapturingSink&) = delete;
    CapturingSink& operator=(const CapturingSink&) = delete;

    void DebugOutput(std::string_view text) override
    {
        std::lock_guard lock(mutex);
        debugLines.emplace_back(text);
    }

    int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back({std::string(text), std::string(caption), style});
        if (answers.empty())
            return DefaultAnswer(style);
        // Answers are used in order, one per box, so a script of three values answers the first
        // three boxes.
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> debugLines;
    std::vector<Box> boxes;
    std::deque<int> answers;

private:
    std::mutex mutex;
};

} // namespace Quib
