/*
 * Lists the roles, each with a name and an install function, which main installs in turn.
 */
#include "fakes/roles.h"

namespace fakes {

const std::vector<Role>& roles() {
    static const std::vector<Role> r = {
        {"ticketing", installTicketing},
        {"tax-authority", installTaxAuthority},
        {"emergency-register", installEmergencyRegister},
    };
    return r;
}

}  // namespace fakes
