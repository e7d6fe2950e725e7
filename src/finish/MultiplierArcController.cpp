/*
 * Runs a multiplier arc from hidden to shown to lit. FirstFrame makes it transparent and disables
 * it, Show fades it in and enables it, and Update then watches the player's racer until Use fades
 * the arc out while its caption grows and rises. The animations are routines that go on over many
 * frames, so they look up the sprite and label anew at each step and end when one is gone. Only
 * one fade may run at a time, which _alphaAnimationRoutine keeps track of.
 */
#include "finish/MultiplierArcController.h"

#include "common/FrameFacts.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

void MultiplierArcController::Show() {
    _alphaAnimationRoutine = StartRoutine(ChangeAlpha(1, ChangeSpeed));
    // ChangeAlpha clears the handle when it ends, but if it is over before StartRoutine returns,
    // the assignment above comes after that and stores a finished routine. This clears it again.
    if (!IsRoutineRunning(_alphaAnimationRoutine)) _alphaAnimationRoutine = RoutineHandle();
    SetEnabled(true);
}

std::string MultiplierArcController::Caption() const {
    return _text ? _text->Text() : std::string();
}

void MultiplierArcController::Fields(FieldVisitor& v) {
    Field(v, "_playerScale", _playerScale,
          {"size", "the smallest racer size that lights this arc"});
    Field(v, "_effect", _effect, {"", "the burst played when it lights"});
}

void MultiplierArcController::FirstFrame() {
    _arcSprite = GetComponent<SpriteRenderer>();
    _text = Owner().GetComponentInChildren<TextLabel>();
    if (SpriteRenderer* sprite = _arcSprite.Get())
        sprite->SetColor(sprite->GetColor().WithAlpha(0));
    if (TextLabel* text = _text.Get()) text->SetColor(text->GetColor().WithAlpha(0));
    const GameController* session = GameController::Instance().Get();
    // Looked up once, here; if there is no player's racer at this point, Update never lights the
    // arc.
    _realPlayer = session ? session->RealPlayer() : nullptr;
    SetEnabled(false);
}

void MultiplierArcController::Update() {
    const PlayerController* player = _realPlayer.Get();
    if (_used || !player) return;
    const GameObject& racer = player->Owner();
    // Tested on each update, so a racer already beyond the arc but too small still lights it if it
    // grows enough later. With _playerScale 2, a scale of 1.9 does not light it and 2 does.
    if (racer.Position().z > Owner().Position().z && racer.LocalScale().z >= _playerScale) {
        // Set before anything else, so the arc is reported and lit once only.
        _used = true;
        FrameFacts::Current().arcsLit.push_back({Ref<MultiplierArcController>(this), _playerScale});
        Use();
    }
}

void MultiplierArcController::CheckSetup(std::vector<std::string>& problems) const {
    if (!GetComponent<SpriteRenderer>())
        problems.push_back("the multiplier arc has no sprite renderer on its own object");
    if (!Owner().GetComponentInChildren<TextLabel>())
        problems.push_back("the multiplier arc has no active 3D text label for its caption");
}

void MultiplierArcController::Use() {
    // A fade-in still under way would pull the alpha up while the new fade pulls it down, and
    // neither would reach its target.
    StopRoutine(_alphaAnimationRoutine);
    // The caption fades at speed 1 and the sprite at ChangeSpeed, so from full alpha the sprite is
    // gone in about a third of a second and the caption stays readable for about one, while it
    // grows and rises.
    _alphaAnimationRoutine = StartRoutine(ChangeAlpha(0, 1));
    if (!IsRoutineRunning(_alphaAnimationRoutine)) _alphaAnimationRoutine = RoutineHandle();
    StartRoutine(ScaleText());
    StartRoutine(MoveTextUp());
    if (ParticleSystem* effect = _effect.Get()) effect->Play();
}

Routine MultiplierArcController::ChangeAlpha(float targetAlpha, float textChangeSpeed) {
    const SpriteRenderer* startSprite = _arcSprite.Get();
    const TextLabel* startText = _text.Get();
    if (!startSprite || !startText) {
        _alphaAnimationRoutine = RoutineHandle();
        co_return;
    }
    // The targets keep the colours found at the start and differ in alpha only, so the fade does
    // not shift the hue.
    const Color targetSpriteColor = startSprite->GetColor().WithAlpha(targetAlpha);
    const Color targetTextColor = startText->GetColor().WithAlpha(targetAlpha);
    for (;;) {
        SpriteRenderer* sprite = _arcSprite.Get();
        TextLabel* text = _text.Get();
        if (!sprite || !text) break;
        // Both must have arrived: the sprite and the caption may move at different speeds, and the
        // quicker one just waits at its target.
        if (Approximately(sprite->GetColor().a, targetAlpha) &&
            Approximately(text->GetColor().a, targetAlpha))
            break;
        const float dt = Time::DeltaTime();
        sprite->SetColor(MoveTowards(sprite->GetColor(), targetSpriteColor, ChangeSpeed * dt));
        text->SetColor(MoveTowards(text->GetColor(), targetTextColor, textChangeSpeed * dt));
        co_await NextFrame();
    }
    _alphaAnimationRoutine = RoutineHandle();
}

Routine MultiplierArcController::ScaleText() {
    const TextLabel* startText = _text.Get();
    if (!startText) co_return;
    // Fixed before the loop; taken from the current scale at each step, the target would move away
    // as the caption grows.
    const Vector3 targetVectorScale = startText->Owner().LocalScale() * TextGrowth;
    for (;;) {
        const TextLabel* text = _text.Get();
        if (!text) co_return;
        GameObject& caption = text->Owner();
        // Only x is compared, which is enough as the target is the starting scale times one
        // factor. A caption of scale 0 has nothing to grow to and ends here at once.
        if (!(caption.LocalScale().x < targetVectorScale.x)) co_return;
        caption.SetLocalScale(MoveTowards(caption.LocalScale(), targetVectorScale,
                                          TextGrowthSpeed * Time::DeltaTime()));
        co_await NextFrame();
    }
}

Routine MultiplierArcController::MoveTextUp() {
    const TextLabel* startText = _text.Get();
    if (!startText) co_return;
    const Vector3 targetPosition = startText->Owner().Position() + Vector3::Up() * TextRise;
    for (;;) {
        const TextLabel* text = _text.Get();
        if (!text) co_return;
        GameObject& caption = text->Owner();
        const Vector3 current = caption.Position();
        if (!(current.y < targetPosition.y)) co_return;
        // Each step covers a share of what remains: at 0.02 seconds a frame the share is 0.2, so
        // with 10 units to go the caption rises 2, then 1.6, then 1.28.
        const Vector3 next = Lerp(current, targetPosition, TextRiseRate * Time::DeltaTime());
        // The rise slows toward the target; once a step no longer moves the caption in float
        // precision it would never arrive, so the rise is over.
        if (next == current) co_return;
        caption.SetPosition(next);
        co_await NextFrame();
    }
}

}  // namespace game
