/*
 * Picks and starts the transition between two boards from the [ScreenEffect] settings. A key built
 * from both board names picks the kind; when its value is unknown or missing, the "default" key is
 * used, which is read once and cached until ResetDefaultScreenEffect. NewTransformer maps the kind
 * to a subclass. The transformer is then sized to cover the boards and given its boards and
 * listener, and both boards are hidden before Start.
 */
#include "src/screens/BoardTransformer.h"

#include "src/GameSettings.h"
#include "src/ui/BaseBoard.h"
#include "src/screens/BoardTransformerEmpty.h"
#include "src/screens/BoardTransformerFade.h"
#include "src/screens/BoardTransformerFadeIn.h"
#include "src/screens/BoardTransformerFromMovie.h"
#include "src/screens/BoardTransformerPager.h"
#include "src/screens/BoardTransformerSlide.h"
#include "src/screens/BoardTransformerToMovie.h"

#include <optional>

namespace Quib {

namespace {

constexpr const char* kEffectSection = "ScreenEffect";

std::optional<int>& DefaultKind()
{
    // Empty means not read yet, which is kept apart from a default that was read as NONE.
    static std::optional<int> kind;
    return kind;
}

std::unique_ptr<BoardTransformer> NewTransformer(int kind)
{
    switch (kind) {
    case SCREEN_EFFECT_FADE: return std::make_unique<BoardTransformerFade>();
    case SCREEN_EFFECT_SLIDE: return std::make_unique<BoardTransformerSlide>();
    case SCREEN_EFFECT_PAGE: return std::make_unique<BoardTransformerPager>();
    case SCREEN_EFFECT_FADE_IN: return std::make_unique<BoardTransformerFadeIn>();
    case SCREEN_EFFECT_TO_MOVIE: return std::make_unique<BoardTransformerToMovie>();
    case SCREEN_EFFECT_FROM_MOVIE: return std::make_unique<BoardTransformerFromMovie>();
    // NONE and any unknown kind give the empty transformer.
    default: return std::make_unique<BoardTransformerEmpty>();
    }
}

} // namespace

int ParseScreenEffect(const std::string& name, int defaultKind)
{
    static const std::pair<const char*, int> kNames[] = {
        {"fade", SCREEN_EFFECT_FADE},         {"page", SCREEN_EFFECT_PAGE},
        {"slide", SCREEN_EFFECT_SLIDE},       {"fade_in", SCREEN_EFFECT_FADE_IN},
        {"to_movie", SCREEN_EFFECT_TO_MOVIE}, {"from_movie", SCREEN_EFFECT_FROM_MOVIE},
        {"none", SCREEN_EFFECT_NONE},
    };
    // Matching is exact and case-sensitive; an empty name matches none of the entries.
    for (const auto& [text, kind] : kNames)
        if (name == text)
            return kind;
    return defaultKind;
}

std::unique_ptr<BoardTransformer> CreateBoardTransformer(BaseBoard* oldBoard, BaseBoard* newBoard,
                                                         BoardTransformerListener* listener)
{
    std::optional<int>& defaultKind = DefaultKind();
    if (!defaultKind)
        defaultKind = ParseScreenEffect(GetGameIniString("default", kEffectSection), SCREEN_EFFECT_NONE);

    // A missing board gives an empty name; e.g. an old board named "Menu" and no new board look up
    // the key "MenuTo".
    const std::string oldName = oldBoard ? oldBoard->GetBoardName() : std::string();
    const std::string newName = newBoard ? newBoard->GetBoardName() : std::string();
    const int kind = ParseScreenEffect(GetGameIniString(oldName + "To" + newName, kEffectSection), *defaultKind);

    std::unique_ptr<BoardTransformer> transformer = NewTransformer(kind);
    // With both boards present, the bounds are their union.
    if (oldBoard && newBoard)
        transformer->SetBoundsRect(oldBoard->GetBounds().Union(newBoard->GetBounds()));
    else if (oldBoard)
        transformer->SetBoundsRect(oldBoard->GetBounds());
    else if (newBoard)
        transformer->SetBoundsRect(newBoard->GetBounds());
    transformer->oldBoard = oldBoard;
    transformer->newBoard = newBoard;
    transformer->listener = listener;
    // From here until Finish only the transformer draws the boards.
    if (newBoard)
        newBoard->SetVisible(false);
    if (oldBoard)
        oldBoard->SetVisible(false);
    transformer->Start();
    return transformer;
}

void ResetDefaultScreenEffect()
{
    DefaultKind().reset();
}

} // namespace Quib
