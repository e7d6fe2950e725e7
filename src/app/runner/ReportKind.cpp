/*
 * Maps each report kind to its lowercase word, and a value outside the enum to an empty string.
 */
#include "app/runner/ReportKind.h"

namespace app {

const char* ReportKindText(ReportKind kind) {
    switch (kind) {
        case ReportKind::Started:
            return "started";
        case ReportKind::Failed:
            return "failed";
        case ReportKind::Complete:
            return "complete";
    }
    return "";
}

}  // namespace app
