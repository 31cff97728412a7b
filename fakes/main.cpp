// tlv-fakes: serves every outside peer of the program on 127.0.0.1 for tests and the demo.
//
//   tlv-fakes [--port N] [--port-file FILE] [--tls --cert-out FILE] [--journal-file FILE]
//             [--settings-file FILE] [--set role.key=value ...]
//             [--fail PATH=status:CODE|delay:MS|drop ...]
//
// --settings-file reads "role.key=value" lines (blank lines and "#" comments skipped), so
// passwords need not appear on the command line; of two values for a key the later wins.
//
// --port 0 (the default) takes a free port; the port is printed on the first line of
// standard output and written to --port-file. Control endpoints: GET /_journal (every
// request as JSON), POST /_control/fail (path, mode status|delay|drop|large, status,
// delay_ms, bytes, chunked 0/1 and headers 0/1 for "large", times), POST /_control/clear,
// POST /_control/reset, GET /_health.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "fakes/fake_server.h"
#include "fakes/roles.h"

namespace {

fakes::FakeServer* g_server = nullptr;

void onSignal(int) {
    if (g_server) g_server->stop();
}

bool parseFail(const std::string& failArg, std::string& path, fakes::Failure& f) {
    size_t eq = failArg.rfind('=');
    if (eq == std::string::npos) return false;
    path = failArg.substr(0, eq);
    std::string m = failArg.substr(eq + 1);
    std::string arg;
    if (size_t c = m.find(':'); c != std::string::npos) {
        arg = m.substr(c + 1);
        m = m.substr(0, c);
    }
    if (m == "status") {
        f.mode = fakes::Failure::Mode::Status;
        if (!arg.empty()) f.status = std::atoi(arg.c_str());
    } else if (m == "delay") {
        f.mode = fakes::Failure::Mode::Delay;
        f.delayMs = std::min(60000, std::atoi(arg.c_str()));
    } else if (m == "drop") {
        f.mode = fakes::Failure::Mode::Drop;
    } else {
        return false;
    }
    return !path.empty();
}

// Appends the "key=value" lines of a settings file; false when it cannot be read or a line
// has no "=".
bool readSettingsFile(const std::string& file,
                      std::vector<std::pair<std::string, std::string>>& sets) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        sets.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return true;
}

int usage() {
    std::cerr << "usage: tlv-fakes [--port N] [--port-file FILE] [--tls --cert-out FILE]\n"
                 "                 [--journal-file FILE] [--settings-file FILE]\n"
                 "                 [--set role.key=value]...\n"
                 "                 [--fail PATH=status:CODE|delay:MS|drop]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool tls = false;
    std::string portFile, certOut, journalFile;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::pair<std::string, fakes::Failure>> fails;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--port") {
            port = std::atoi(next().c_str());
        } else if (a == "--port-file") {
            portFile = next();
        } else if (a == "--tls") {
            tls = true;
        } else if (a == "--cert-out") {
            certOut = next();
        } else if (a == "--journal-file") {
            journalFile = next();
        } else if (a == "--settings-file") {
            std::string file = next();
            if (!readSettingsFile(file, sets)) {
                std::cerr << "tlv-fakes: cannot read the settings file " << file << "\n";
                return 2;
            }
        } else if (a == "--set") {
            std::string kv = next();
            size_t eq = kv.find('=');
            if (eq == std::string::npos) return usage();
            sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--fail") {
            std::string path;
            fakes::Failure f;
            if (!parseFail(next(), path, f)) return usage();
            fails.emplace_back(path, f);
        } else {
            return usage();
        }
    }

    std::signal(SIGPIPE, SIG_IGN);
    fakes::FakeServer server(tls);
    if (!server.valid()) {
        std::cerr << "tlv-fakes: the server could not be set up\n";
        return 1;
    }
    for (const auto& [k, v] : sets) server.set(k, v);
    for (const auto& r : fakes::roles()) r.install(server);
    for (const auto& [p, f] : fails) server.fail(p, f);
    if (!journalFile.empty()) server.setJournalFile(journalFile);
    if (tls && !certOut.empty()) {
        std::ofstream(certOut) << server.certificatePem();
    }

    int bound = server.bind(port);
    if (bound <= 0) {
        std::cerr << "tlv-fakes: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    if (!portFile.empty()) {
        // Written under another name and renamed, so a reader never sees half a number.
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << bound << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::cout << bound << std::endl;
    server.serve();
    return 0;
}
