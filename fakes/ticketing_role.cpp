// The operator's ticketing web site as the program uses it: an administrator login that
// sets a session cookie, and the form that opens a ticket (work sheet).
#include <mutex>
#include <set>

#include "common/http_client.h"
#include "fakes/roles.h"

namespace fakes {

namespace {

// Name of the session cookie: the login handler sets it, and the ticket form and the admin pages
// read it back.
const char* kCookie = "TICKETINGSESSID";

// One instance is shared by every handler through the shared_ptr each lambda captures. `mu` guards
// both containers, and a ticket's number is its index in `tickets` plus one.
struct TicketingState {
    std::mutex mu;
    std::set<std::string> sessions;
    std::vector<Fields> tickets;
};

// True only for a non-empty run of ASCII digits, so "", "-5", " 5" and "5.0" are all rejected.
bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void installTicketing(FakeServer& s) {
    auto st = std::make_shared<TicketingState>();
    // After a reset, every cookie issued earlier stops opening pages and ticket numbering starts
    // again at 1.
    s.onReset([st] {
        std::lock_guard<std::mutex> lock(st->mu);
        st->sessions.clear();
        st->tickets.clear();
    });
    const std::string user = s.setting("ticketing.user", "munkalap@telvario.test");
    const std::string password = s.setting("ticketing.password", "munkalap-jelszo");

    s.route("POST", "/ticketing/admin/login",
            [st, user, password](const httplib::Request& req, httplib::Response& res) {
                Fields f = tlv::HttpClient::formDecode(req.body);
                if (field(f, "email") != user || field(f, "password") != password) {
                    res.status = 401;
                    res.set_content("<html><body>Hibás e-mail cím vagy jelszó.</body></html>",
                                    "text/html; charset=utf-8");
                    return;
                }
                // Each successful login adds a fresh token. Earlier tokens stay valid until the
                // next reset.
                std::string token = randomToken();
                {
                    std::lock_guard<std::mutex> lock(st->mu);
                    st->sessions.insert(token);
                }
                res.status = 302;
                res.set_header("Set-Cookie",
                               std::string(kCookie) + "=" + token + "; Path=/; HttpOnly");
                res.set_header("Location", "/ticketing/admin/");
                res.set_content("", "text/html");
            });

    s.route(
        "POST", "/ticketing/admin/tickets/add",
        [st](const httplib::Request& req, httplib::Response& res) {
            std::string token = cookie(req, kCookie);
            // The lock is held for the whole handler, so the session check and the push_back see
            // the same state.
            std::lock_guard<std::mutex> lock(st->mu);
            if (token.empty() || !st->sessions.count(token)) {
                res.status = 403;
                res.set_content("<html><body>Nincs bejelentkezve.</body></html>",
                                "text/html; charset=utf-8");
                return;
            }
            Fields f = tlv::HttpClient::formDecode(req.body);
            // The first of these three fields that is not all digits is named in the 422 body, and
            // nothing is stored. The other fields of the form are not checked.
            for (const char* k : {"customer_id", "provlocation_id", "queue_id"})
                if (!isNumber(field(f, k))) {
                    res.status = 422;
                    res.set_content(std::string("Hibás mező: ") + k, "text/plain; charset=utf-8");
                    return;
                }
            // The whole decoded form is kept, extra fields included. The redirect uses the new
            // size, so the third ticket opened leads to /ticketing/admin/tickets/view/3.
            st->tickets.push_back(f);
            res.status = 302;
            res.set_header("Location",
                           "/ticketing/admin/tickets/view/" + std::to_string(st->tickets.size()));
            res.set_content("", "text/html");
        });

    // The pages the site's redirects lead to: a signed-in visitor sees them, anybody else
    // is sent to the login form.
    auto page = [st](const httplib::Request& req, httplib::Response& res, const std::string& body,
                     bool exists) {
        std::string token = cookie(req, kCookie);
        std::lock_guard<std::mutex> lock(st->mu);
        // A missing session and a ticket number that does not exist both redirect to the login
        // form; neither gets an error status.
        if (token.empty() || !st->sessions.count(token) || !exists) {
            res.status = 302;
            res.set_header("Location", "/ticketing/admin/login");
            res.set_content("", "text/html");
            return;
        }
        res.set_content("<html><body>" + body + "</body></html>", "text/html; charset=utf-8");
    };
    s.route("GET", "/ticketing/admin/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body><form method=\"post\">Bejelentkezés</form></body></html>",
                        "text/html; charset=utf-8");
    });
    s.route("GET", "/ticketing/admin/",
            [page](const httplib::Request& req, httplib::Response& res) {
                page(req, res, "Munkalapkezelő", true);
            });
    s.route("GET", R"(/ticketing/admin/tickets/view/(\d+))",
            [page, st](const httplib::Request& req, httplib::Response& res) {
                size_t n = std::stoul(req.matches[1]);
                bool exists;
                {
                    // This scope ends before page() is called, because page() locks the same
                    // non-recursive std::mutex.
                    std::lock_guard<std::mutex> lock(st->mu);
                    // Numbers are 1-based, so /view/0 counts as missing, and so does any number
                    // above the count of tickets opened.
                    exists = n >= 1 && n <= st->tickets.size();
                }
                page(req, res, "Munkalap " + std::to_string(n), exists);
            });

    // For tests: the tickets opened so far, with their decoded fields.
    s.route("GET", "/_ticketing/tickets", [st](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(st->mu);
        // The output is a JSON array with one element per ticket, each an array of [name, value]
        // pairs, e.g. [[["customer_id","5"],["queue_id","2"]]].
        std::string out = "[";
        for (size_t i = 0; i < st->tickets.size(); ++i) {
            out += i ? ",[" : "[";
            for (size_t j = 0; j < st->tickets[i].size(); ++j)
                out += (j ? ",[" : "[") + jsonString(st->tickets[i][j].first) + "," +
                       jsonString(st->tickets[i][j].second) + "]";
            out += "]";
        }
        res.set_content(out + "]", "application/json");
    });
}

}  // namespace fakes
