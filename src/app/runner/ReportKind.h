#pragma once

namespace app {

// What an analytics report says of a level, as the runner sees it.
enum class ReportKind { Started, Failed, Complete };

const char* ReportKindText(ReportKind kind);  // "started", "failed", "complete", as traced

}  // namespace app
