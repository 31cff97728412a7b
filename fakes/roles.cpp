#include "fakes/roles.h"

namespace fakes {

const std::vector<Role>& roles() {
    static const std::vector<Role> r = {
        {"ticketing", installTicketing},
    };
    return r;
}

}  // namespace fakes
