/*
 * Sends one POST per call over a single reused HTTP client. Before each send it refreshes the
 * time-outs, CA file, answer limit and headers from the settings. The request runs on a worker
 * behind a cancellable wait window that shares the cancel_ flag with the client, and the outcome
 * is folded into a NavReply.
 */
#include "taxauthority/nav_transport.h"

#include <chrono>

#include "common/http_client.h"
#include "common/session.h"
#include "common/workdir.h"
#include "ui/notifier.h"

namespace taxauthority {

bool endpointAllowed(const std::string& url) {
    return tlv::HttpClient::addressAllowed(url);
}

// The client keeps a pointer to cancel_, so the wait window's cancel reaches a request already in
// progress.
NavTransport::NavTransport() : http_(std::make_unique<tlv::HttpClient>()) {
    http_->setCancelFlag(&cancel_);
}

NavTransport::~NavTransport() = default;

NavReply NavTransport::post(const std::string& endpoint, const std::string& path,
                            const std::string& body, const std::string& contentType,
                            const std::string& waitText) {
    NavReply reply;
    // An unusable address returns before anything is sent, with answered left false.
    if (std::string problem = tlv::HttpClient::addressProblem(endpoint); !problem.empty()) {
        reply.step = "oHTTP:Open()";
        reply.error = "A NAV szolgáltatás címe nem használható. " + problem;
        return reply;
    }
    // Settings are read at every request: the time-outs of the session, the CA file of the
    // installation.
    const auto& t = tlv::S().ATIMEOUT;
    // The connect time-out is the sum of the first two ATIMEOUT entries and the total is the sum
    // of all four, added as long. For example, entries 1000, 2000, 3000 and 4000 give 3000 and
    // 10000 ms.
    http_->setConnectTimeoutMs(static_cast<long>(t[0]) + t[1]);
    http_->setTimeoutMs(static_cast<long>(t[0]) + t[1] + t[2] + t[3]);
    http_->setCaFile(tlv::InstallSettings::get("CAFILE"));
    http_->setMaxAnswerBytes(tlv::HttpClient::configuredMaxAnswer());
    http_->clearHeaders();
    http_->setHeader("Accept", "application/xml; charset=utf-8");
    // Cleared on each call, because a cancelled earlier request leaves the flag set and would stop
    // this one at once.
    cancel_ = false;

    tlv::HttpResponse r;
    ui::WaitWindow wait(waitText, ui::WaitWindow::Cancellable);
    wait.runOnWorker([&] { r = http_->post(endpoint + path, body, contentType); }, cancel_);

    if (r.ok) {
        reply.answered = true;
        reply.status = r.status;
        reply.body = std::move(r.body);
        return reply;
    }
    reply.cancelled = r.failure == tlv::HttpResponse::Failure::Cancelled;
    reply.step = "oHTTP:Send()";
    // Any failure other than cancellation keeps the HTTP client's own error text.
    reply.error = reply.cancelled ? "A kérést a felhasználó megszakította (Mégsem)." : r.error;
    return reply;
}

}  // namespace taxauthority
