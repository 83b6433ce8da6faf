#include "archive/site_index.hpp"

namespace vortelle::archive {

int IndexSite(const std::filesystem::path& site, std::ostream& err) {
  (void)site;
  err << "vortelle-archive: index is not written yet\n";
  return 1;
}

}  // namespace vortelle::archive
