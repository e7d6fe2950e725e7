#include "app/hosts/FrameEffects.h"

#include <algorithm>

#include "common/FrameFacts.h"
#include "finish/MultiplierArcController.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

#ifdef SNACK_HAVE_RENDERER

namespace app {

using namespace platform;

namespace {

const Color ArcLight{1, 0.8f, 0.18f, 1};  // a lit arc's gold, and its caption's

}  // namespace

void ShowFrameFacts(Renderer& renderer, const game::FrameFacts& facts) {
    if (facts.levelLoaded) renderer.SceneLoaded();
    for (const game::FrameFacts::FoodContact& contact : facts.contacts) {
        const GameObject* eater = contact.racerBody.Get();
        if (!eater) continue;  // lost in the same frame: nothing is left to look at
        if (!contact.eaten) {
            if (contact.burst && contact.byPlayer) renderer.Shake();
            continue;
        }
        // Crumbs the size of the bite as the eater sees it: at the start the items are tiny.
        const float eaterScale = eater->LocalScale().z;
        const float size = std::max(contact.size, 0.35f * eaterScale);
        // From the racer's mouth, where the player is looking, not from under its feet.
        const Vector3 mouth(contact.position.x, 1.1f * eaterScale, contact.position.z);
        renderer.Burst(mouth, contact.color, size);
        renderer.Squash(*eater);
    }
    // A lit arc turns gold and glows for the rest of the run, and its caption comes up big on
    // the screen, one after another in the order they lit; an arc passed too small stays plain.
    for (const game::FrameFacts::ArcLit& lit : facts.arcsLit) {
        const game::MultiplierArcController* arc = lit.arc.Get();
        if (!arc) continue;
        renderer.Light(arc->Owner(), ArcLight);
        renderer.Callout(arc->Caption(), ArcLight);
    }
    // A lost racer bursts into pieces of its colour, from its feet to its head, bigger than
    // any bite's crumbs.
    for (const game::FrameFacts::RacerLost& lost : facts.racersLost) {
        const float scale = std::max(lost.scale, 0.5f);
        for (const float height : {0.3f, 0.9f, 1.5f}) {
            const Vector3 at(lost.position.x, height * scale, lost.position.z);
            renderer.Burst(at, lost.color, 0.9f * scale);
        }
    }
}

}  // namespace app

#endif  // SNACK_HAVE_RENDERER
