/*
 * Sorts a command line into drawing options and everything else. A single pass over the arguments
 * copies unknown ones, in their order, to a list that replaces the caller's only once the whole
 * line has parsed. So a refusal leaves the arguments as they were, though options read before the
 * bad one have already been stored.
 */
#include "app/hosts/DrawOptions.h"

#include "app/runner/RunOptions.h"

namespace app {

const char* const DrawUsageText =
    "\n"
    "Drawing (with a display the game opens a 720x1280 window; Esc or closing it quits):\n"
    "  --screenshot F:FILE.png  write frame F as a PNG file (repeatable); without a display\n"
    "                      the frames are drawn offscreen\n"
    "  --stats             print frame times and draw calls (on stderr)\n"
    "  --size WxH          the window's or the offscreen frame's size (default 720x1280)\n";

bool TakeDrawOptions(std::vector<std::string>& args, DrawOptions& options, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--screenshot" && arg != "--stats" && arg != "--size") {
            rest.push_back(arg);
            continue;
        }
        if (arg == "--stats") {
            options.stats = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like: "--size --stats" is refused as a
        // bad size and does not turn statistics on.
        const std::string value = args[++i];
        if (arg == "--screenshot") {
            // The first colon splits, so a file name may hold more of them: "12:a:b.png" is frame
            // 12 and file "a:b.png".
            const size_t colon = value.find(':');
            long long frame = 0;
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !ParseWhole(value.substr(0, colon), 1, frame)) {
                error = "--screenshot needs FRAME:FILE.png with a frame of at least 1, not '" +
                        value + "'";
                return false;
            }
            options.screenshots.emplace_back(frame, value.substr(colon + 1));
        } else {
            const size_t x = value.find('x');
            long long w = 0, h = 0;
            // The upper bounds are tested last, once both numbers have parsed.
            if (x == std::string::npos || !ParseWhole(value.substr(0, x), 16, w) ||
                !ParseWhole(value.substr(x + 1), 16, h) || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT between 16 and 8192, not '" + value + "'";
                return false;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        }
    }
    args.swap(rest);
    return true;
}

}  // namespace app
