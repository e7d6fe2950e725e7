#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class RectTransform;
class UIText;
}  // namespace platform

namespace game {

using namespace platform;

// The ranking board: the names of the first three racers to finish, and a highlight behind the
// player's own row.
class UIRankingController : public Component {
public:
    static constexpr const char* EmptyRowText = "-----";
    static constexpr const char* NameTag = "RankingName";

    void Fields(FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    static UIText* FindNameLabel(const RectTransform* row);

    Ref<RectTransform> _firstPlace;
    Ref<UIText> _firstPlaceText;
    Ref<RectTransform> _secondPlace;
    Ref<UIText> _secondPlaceText;
    Ref<RectTransform> _thirdPlace;
    Ref<UIText> _thirdPlaceText;
    Ref<RectTransform> _yourBG;
};

}  // namespace game
