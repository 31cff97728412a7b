#pragma once
// The client's HTTPS connection: one reused handle per session (keep-alive), the headers
// of each operation, the session's time-outs and verified TLS (the CA file of the CAFILE
// setting, else the system store). A request runs beside the user-interface thread, so the
// wait window repaints and its "Mégsem" abandons the request.
#include <atomic>
#include <memory>
#include <string>

namespace tlv {
class HttpClient;
}

namespace taxauthority {

struct NavReply {
    bool answered = false;   // an answer arrived (whatever its status)
    bool cancelled = false;  // the clerk pressed "Mégsem"
    bool refused = false;    // not sent: the request could not have been accepted
    long status = 0;
    std::string body;
    std::string step;   // the failed step ("oHTTP:Open()", "oHTTP:Send()"); "" when answered
    std::string error;  // what went wrong
};

// https:// addresses, and http:// only on the loopback interface, read as the HTTP client
// reads them (tlv::HttpClient::addressProblem).
bool endpointAllowed(const std::string& url);

class NavTransport {
  public:
    NavTransport();
    ~NavTransport();
    NavTransport(const NavTransport&) = delete;
    NavTransport& operator=(const NavTransport&) = delete;

    // POSTs the UTF-8 body to endpoint + path with Accept "application/xml; charset=utf-8"
    // and the given Content-Type, showing waitText until the answer arrives.
    NavReply post(const std::string& endpoint, const std::string& path, const std::string& body,
                  const std::string& contentType, const std::string& waitText);

  private:
    std::unique_ptr<tlv::HttpClient> http_;
    std::atomic<bool> cancel_{false};
};

}  // namespace taxauthority
