#ifdef __EMSCRIPTEN__

#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform {

namespace {

// clang-format off
EM_JS(void, JsAppendTraceLine, (const char* line), {
    (window.snackSprintTrace = window.snackSprintTrace || []).push(UTF8ToString(line));
});

EM_JS(void, JsMarkFrameDrawn, (int frame, bool drawn), {
    if (window.snackSprintFirstFrameTime === undefined)
        window.snackSprintFirstFrameTime = performance.now();
    window.snackSprintFrames = frame;
    window.snackSprintDraws = !!drawn;
});

EM_JS(void, JsMarkRunOver, (), { window.snackSprintOver = true; });

EM_JS(void, JsShowMessage, (const char* text), {
    if (window.snackSprintShowMessage) window.snackSprintShowMessage(UTF8ToString(text));
});

EM_JS(void, JsShowNotice, (const char* text), {
    if (window.snackSprintShowNotice) window.snackSprintShowNotice(UTF8ToString(text));
});

EM_JS(void, JsPublishPixels, (int width, int height, int lit, int colours), {
    window.snackSprintPixels = {width: width, height: height, lit: lit, colours: colours};
});

// The next frame is asked for once this one has run, as long as it asks to go on.
EM_JS(void, JsRunFrames, (), {
    const frame = () => {
        if (!ABORT && _WebPageFrame()) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
});

EM_JS(void, JsWatchVisibility, (), {
    document.addEventListener("visibilitychange", () => _WebPageVisibilityChanged(document.hidden));
    if (document.hidden) _WebPageVisibilityChanged(true);  // opened behind another tab
});
// clang-format on

void (*pageFrame)() = nullptr;
void (*visibilityChanged)(bool hidden) = nullptr;
bool framesAsked = false;  // an animation frame is asked for: JsRunFrames's chain goes on

}  // namespace

bool WebPage::MakeGlContext(const char* canvasSelector) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvasSelector, &attributes);
    return context > 0 &&
           emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebPage::CanvasSize(const char* canvasSelector, int& width, int& height) {
    emscripten_get_canvas_element_size(canvasSelector, &width, &height);
}

double WebPage::Seconds() {
    return emscripten_get_now() / 1000.0;
}

void WebPage::RunMainLoop(void (*frame)()) {
    // The browser calls frame from the next animation frame on, after main has returned: what
    // frame uses must be static, not on main's stack. The page's own loop on the browser's
    // animation frames, not the library's, which brings in its much larger browser support.
    pageFrame = frame;
    if (framesAsked) return;
    framesAsked = true;
    JsRunFrames();
}

void WebPage::StopMainLoop() {
    pageFrame = nullptr;
}

void WebPage::WatchVisibility(void (*changed)(bool hidden)) {
    const bool watching = visibilityChanged != nullptr;
    visibilityChanged = changed;
    if (!watching) JsWatchVisibility();
}

void WebPage::AppendTraceLine(const std::string& line) {
    JsAppendTraceLine(line.c_str());
}

void WebPage::MarkFrameDrawn(int64_t frame, bool drawn) {
    JsMarkFrameDrawn(static_cast<int>(frame), drawn);
}

void WebPage::MarkRunOver() {
    JsMarkRunOver();
}

void WebPage::ShowMessage(const std::string& text) {
    JsShowMessage(text.c_str());
}

void WebPage::ShowNotice(const std::string& text) {
    JsShowNotice(text.c_str());
}

void WebPage::PublishPixels(int width, int height, int lit, int colours) {
    JsPublishPixels(width, height, lit, colours);
}

}  // namespace platform

// The page's frame, called by JsRunFrames; false once the loop is stopped.
extern "C" WEB_PAGE_EXPORT bool WebPageFrame() {
    if (platform::pageFrame) platform::pageFrame();
    platform::framesAsked = platform::pageFrame != nullptr;
    return platform::framesAsked;
}

extern "C" WEB_PAGE_EXPORT void WebPageVisibilityChanged(bool hidden) {
    if (platform::visibilityChanged) platform::visibilityChanged(hidden);
}

#endif
