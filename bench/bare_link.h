#pragma once
// The anchors' own link: Connector/C alone, to the benchmark server and database, in
// utf8mb4 as the program's links speak. Null (and the reason on stderr) when it cannot connect.
#include <mysql.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"

namespace bench {

inline std::shared_ptr<MYSQL> bareLink(const Server& s, const std::string& database) {
    std::shared_ptr<MYSQL> h(mysql_init(nullptr), mysql_close);
    const size_t colon = s.address.rfind(':');
    const std::string host = s.address.substr(0, colon);
    const unsigned port = static_cast<unsigned>(std::stoul(s.address.substr(colon + 1)));
    mysql_options(h.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(h.get(), host.c_str(), s.user.c_str(), s.password.c_str(),
                            database.c_str(), port, nullptr, 0)) {
        std::fprintf(stderr, "anchor: %s\n", mysql_error(h.get()));
        return nullptr;
    }
    return h;
}

}  // namespace bench
