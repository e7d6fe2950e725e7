/*
 * Paints the tutorial's two swatches from the food template's own colours, once, at the first
 * frame. A colour changed on the template after that does not reach them.
 */
#include "session/TutorialKeyController.h"

#include "level/FoodController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace game {

using namespace platform;

void TutorialKeyController::Fields(FieldVisitor& v) {
    Field(v, "_foodTemplate", _foodTemplate);
    Field(v, "_eatSwatch", _eatSwatch);
    Field(v, "_dodgeSwatch", _dodgeSwatch);
}

void TutorialKeyController::FirstFrame() {
    const FoodController* food =
        _foodTemplate ? _foodTemplate->GetComponent<FoodController>() : nullptr;
    if (!food) return;
    // Alpha is set to 1 so that a see-through food colour still gives a solid swatch.
    if (_eatSwatch) _eatSwatch->SetColor(food->EatableColor().WithAlpha(1));
    if (_dodgeSwatch) _dodgeSwatch->SetColor(food->WarningColor().WithAlpha(1));
}

void TutorialKeyController::CheckSetup(std::vector<std::string>& problems) const {
    if (!_foodTemplate || !_foodTemplate->GetComponent<FoodController>())
        problems.push_back("The tutorial's colour key has no food template (_foodTemplate).");
}

}  // namespace game
