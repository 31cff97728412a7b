#pragma once
// The roles tlv-fakes plays. Each is one file (ticketing_role.cpp, ...) with an install
// function; roles.cpp is the one list of them.
#include <string>
#include <vector>

#include "fakes/fake_server.h"

namespace fakes {

struct Role {
    const char* name;
    void (*install)(FakeServer&);
};
const std::vector<Role>& roles();

void installTicketing(FakeServer& s);
void installTaxAuthority(FakeServer& s);
void installEmergencyRegister(FakeServer& s);

}  // namespace fakes
