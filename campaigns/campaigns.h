#pragma once
// The campaigns table as the desk and the fee-item editor use it: rows mark subscribers in
// a marketing campaign; the campaign's own processing sets `processed` 1, the desk sets 2
// by hand. The rows themselves come from outside this program.
#include <optional>
#include <string>
#include <vector>

#include "common/row_id.h"

namespace campaigns {

// Values of campaigns.processed.
inline constexpr int kUnprocessed = 0;
inline constexpr int kProcessedByCampaign = 1;
inline constexpr int kProcessedAtDesk = 2;

// The subscriber has a campaign row (the desk enables "Kampány feldolg!"); nullopt when the
// query failed.
std::optional<bool> hasCampaign(tlv::RowId subId);

// The subscriber has an unprocessed circular-letter row ("Altalanos" or "TlvNelkul"): the
// fee-item editor warns about it. nullopt when the query failed.
std::optional<bool> hasOpenLetterCampaign(tlv::RowId subId);

// Sets the subscriber's unprocessed rows processed at the desk, with the time (tlv::Clock)
// and the login name. Returns the number of rows set; nullopt when the update failed (the
// clerk has been told).
std::optional<long long> markProcessedAtDesk(tlv::RowId subId);

struct OpenCampaignSubscriber {
    tlv::RowId subId = 0;
    std::string subName;
    std::string cityName;
    std::string streetName;
    std::string subHsz;
    long long openRows = 0;
};
// Subscribers with unprocessed rows, by name; nullopt when the query failed.
std::optional<std::vector<OpenCampaignSubscriber>> subscribersWithOpenCampaigns();

}  // namespace campaigns
