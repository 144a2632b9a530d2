// The library's own version text, fixed when the library was built.
#include <synthplan/plan.hpp>

namespace synthplan {

const char* version() { return SYNTHPLAN_VERSION; }

} // namespace synthplan
