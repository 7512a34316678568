#pragma once

#include <QColor>

namespace larkmend::reports {

// The report pages' marking colours besides the theme's success and error: what waits or goes out in orange, what
// is under way in blue, a repair job's lifecycle in purple.
inline constexpr QColor kReportOrange{234, 88, 12};
inline constexpr QColor kReportBlue{37, 99, 235};
inline constexpr QColor kReportPurple{126, 34, 206};

} // namespace larkmend::reports
