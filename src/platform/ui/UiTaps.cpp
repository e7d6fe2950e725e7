#include "platform/ui/UiTaps.h"

#include "platform/Engine.h"
#include "platform/ui/Button.h"

namespace platform {

UiTaps::UiTaps(Engine& engine)
    : _engine(engine), _frameEnded(engine.FrameEndedEvent().Connect([this] { OnFrameEnded(); })) {}

void UiTaps::OnFrameEnded() {
    const PointerState& pointer = _engine.Pointer();
    const InputSource* source = _engine.GetInputSource();
    if (!pointer.down || !source || !_engine.ActiveScene()) return;
    _layout.Build(*_engine.ActiveScene(), source->ScreenWidth(), source->ScreenHeight());
    if (Button* button = _layout.ButtonAt(pointer.position)) button->Press();
}

}  // namespace platform
