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

// The ranking board: the names of the first three racers to finish, and a highlight behind the
// player's own row.
class UIRankingController : public platform::Component {
public:
    static constexpr const char* EmptyRowText = "-----";
    static constexpr const char* NameTag = "RankingName";

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    static platform::UIText* FindNameLabel(const platform::RectTransform* row);

    platform::Ref<platform::RectTransform> _firstPlace;
    platform::Ref<platform::UIText> _firstPlaceText;
    platform::Ref<platform::RectTransform> _secondPlace;
    platform::Ref<platform::UIText> _secondPlaceText;
    platform::Ref<platform::RectTransform> _thirdPlace;
    platform::Ref<platform::UIText> _thirdPlaceText;
    platform::Ref<platform::RectTransform> _yourBG;
};

}  // namespace game
