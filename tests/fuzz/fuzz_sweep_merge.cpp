// Feeds arbitrary text to the merge's reader as a sweep folder's sweep.txt, races.csv and
// sizes.csv (separated by NUL bytes), then writes what it read and reads that again. A refusal
// must name the file; what is read must write back byte for byte (an older races.csv header
// aside), read again to the same races, and make a report page. Anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sweep/Sweep.h"
#include "app/sweep/SweepFolder.h"
#include "app/sweep/SweepReport.h"

namespace {

struct Folder {
    app::SweepSetup setup;
    int shardIndex = 0;
    int shardCount = 0;
    std::vector<app::SweepRace> races;
};

bool Parse(const app::SweepFolderText& text, Folder& folder, std::string& error) {
    return app::ParseSweepFolder("shard", text, folder.setup, folder.shardIndex, folder.shardCount,
                                 folder.races, error);
}

std::string AfterFirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    app::SweepFolderText text;
    std::string* const parts[] = {&text.about, &text.races, &text.sizes};
    size_t from = 0;
    for (std::string* part : parts) {
        if (from > input.size()) break;
        const size_t end = std::min(input.find('\0', from), input.size());
        *part = input.substr(from, end - from);
        from = end + 1;
    }
    Folder first;
    std::string error;
    if (!Parse(text, first, error)) {
        if (error.rfind("shard/", 0) != 0) std::abort();  // a refusal that names no file
        return 0;
    }
    const app::SweepFolderText written =
        app::SweepFolderTexts(first.setup, first.shardIndex, first.shardCount, first.races);
    if (written.about != text.about || written.sizes != text.sizes ||
        AfterFirstLine(written.races) != AfterFirstLine(text.races))
        std::abort();  // it read something other than what it writes back
    Folder second;
    if (!Parse(written, second, error)) std::abort();  // what it wrote, it cannot read
    const app::SweepFolderText again =
        app::SweepFolderTexts(second.setup, second.shardIndex, second.shardCount, second.races);
    if (again.about != written.about || again.races != written.races ||
        again.sizes != written.sizes)
        std::abort();
    const std::string page = app::SweepReportPage(first.setup, first.races);
    if (page.find("</html>") == std::string::npos) std::abort();
    return 0;
}
