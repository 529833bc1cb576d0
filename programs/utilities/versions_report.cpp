// versions_report.cpp: PENDING the report writer.
#include "programs/utilities/versions.h"

namespace programs::utilities {
void ShowVersionsReport(const std::vector<std::string>&) noexcept {}
}  // namespace programs::utilities
