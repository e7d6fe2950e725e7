/*
 * Saves the renderer's pixels as a PNG for each picture asked of the given frame, and reports
 * failed writes and frames never reached as errors, with one flag per request shared by Take and
 * Errors.
 */
#include "app/hosts/Screenshots.h"

#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

bool Screenshots::AskedOf(int64_t frame) const {
    for (const auto& shot : _asked)
        if (shot.first == frame) return true;
    return false;
}

void Screenshots::Take(const platform::Renderer& renderer, int64_t frame, int width, int height) {
    for (size_t i = 0; i < _asked.size(); ++i) {
        // No stop at the first match: two requests for the same frame under different paths are
        // both written.
        const auto& [shotFrame, path] = _asked[i];
        if (shotFrame != frame) continue;
        // Set before the write is tried, so a picture that fails to save is listed as not written
        // and not also as never reached.
        _taken[i] = true;
        std::vector<uint8_t> pixels;
        renderer.ReadPixels(width, height, pixels);
        if (!platform::WritePng(path, width, height, pixels))
            _notWritten.push_back(
                AppError::Said(ErrorKind::ShotNotWritten, path + ": cannot write the screenshot"));
    }
}

AppErrors Screenshots::Errors() const {
    AppErrors errors = _notWritten;
    // A picture asked of a frame the run never reached is an error, not a missing file.
    for (size_t i = 0; i < _asked.size(); ++i)
        if (!_taken[i])
            errors.push_back(AppError::Said(
                ErrorKind::ShotNotReached, "--screenshot " + std::to_string(_asked[i].first) + ":" +
                                               _asked[i].second +
                                               ": the run ended before that frame"));
    return errors;
}

}  // namespace app
