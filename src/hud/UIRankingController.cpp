#include "hud/UIRankingController.h"

#include <utility>

#include "finish/FinishController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

namespace {

// The labels of a row and of its descendants whose own flags are active, in hierarchy order.
// The walk starts at the row, so a board that is hidden while the scene is checked is still
// judged by its rows as they will be when it is shown.
void CollectActiveLabels(const GameObject& object, std::vector<UIText*>& out) {
    if (!object.ActiveSelf()) return;
    for (UIText* label : object.GetComponents<UIText>()) out.push_back(label);
    for (const GameObject* child : object.Children()) CollectActiveLabels(*child, out);
}

}  // namespace

void UIRankingController::Fields(FieldVisitor& v) {
    Field(v, "_firstPlace", _firstPlace);
    Field(v, "_secondPlace", _secondPlace);
    Field(v, "_thirdPlace", _thirdPlace);
    Field(v, "_yourBG", _yourBG);
}

void UIRankingController::FirstFrame() {
    _firstPlaceText = FindNameLabel(_firstPlace.Get());
    _secondPlaceText = FindNameLabel(_secondPlace.Get());
    _thirdPlaceText = FindNameLabel(_thirdPlace.Get());
}

void UIRankingController::Update() {
    const Ref<RectTransform> rows[] = {_firstPlace, _secondPlace, _thirdPlace};
    const Ref<UIText> labels[] = {_firstPlaceText, _secondPlaceText, _thirdPlaceText};
    for (const Ref<UIText>& label : labels)
        if (label) label->SetText(EmptyRowText);

    const FinishController* finish = FinishController::Instance().Get();
    if (!finish) return;
    const GameController* session = GameController::Instance().Get();
    const PlayerController* you = session ? session->RealPlayer() : nullptr;
    const std::vector<Ref<PlayerController>>& arrivals = finish->FinishEnteredPlayers();
    // Arrivals beyond the third have no row: nothing of them is shown.
    for (size_t i = 0; i < arrivals.size() && i < 3; ++i) {
        // A racer removed after its arrival keeps its row empty.
        const PlayerController* racer = arrivals[i].Get();
        if (!racer) continue;
        if (labels[i]) labels[i]->SetText(racer->Name());
        if (racer == you && rows[i] && _yourBG)
            _yourBG->SetAnchoredPosition(rows[i]->AnchoredPosition());
    }
}

void UIRankingController::CheckSetup(std::vector<std::string>& problems) const {
    const std::pair<const char*, const Ref<RectTransform>*> rows[] = {
        {"_firstPlace", &_firstPlace},
        {"_secondPlace", &_secondPlace},
        {"_thirdPlace", &_thirdPlace}};
    for (const auto& [field, row] : rows) {
        if (!*row) {
            problems.push_back(std::string("the ranking row ") + field + " is not set");
        } else if (!FindNameLabel(row->Get())) {
            problems.push_back(std::string("the ranking row ") + field + " ('" +
                               (*row)->Owner().Path() + "') has no active screen text tagged \"" +
                               NameTag + "\"");
        }
    }
}

UIText* UIRankingController::FindNameLabel(const RectTransform* row) {
    if (!row) return nullptr;
    std::vector<UIText*> labels;
    CollectActiveLabels(row->Owner(), labels);
    for (UIText* label : labels)
        if (label->Owner().CompareTag(NameTag)) return label;
    return nullptr;
}

}  // namespace game
