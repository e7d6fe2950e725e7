#pragma once

#include <string>

#include "app/funnel/Funnel.h"
#include "app/funnel/FunnelEvents.h"

namespace app {

// The publisher's page: one self-contained HTML file, in the balance sweep report's style.
std::string FunnelReportPage(const FunnelInput& input, const Funnel& funnel,
                             const FunnelOptions& options);

}  // namespace app
