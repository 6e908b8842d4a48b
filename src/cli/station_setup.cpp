#include "cli/station_setup.h"

#include <ostream>

namespace inc::cli {

bool loadStationSettings(const GlobalOptions& /*global*/, Station& /*station*/,
                         std::ostream& /*err*/) {
  // The configuration file is not read yet: every option and band keeps its default.
  return true;
}

}  // namespace inc::cli
