/*
 * Queries on the campaigns table, each returning nullopt when the database call fails so callers
 * can tell a failure from "none". The two existence checks select at most one row and test whether
 * any came back. markProcessedAtDesk moves the subscriber's unprocessed rows to the desk value
 * with a time and user stamp. subscribersWithOpenCampaigns groups the unprocessed rows per
 * subscriber.
 */
#include "campaigns/campaigns.h"

#include "common/session.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace campaigns {

std::optional<bool> hasCampaign(long long subId) {
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT 1 FROM campaigns WHERE sub_id=? LIMIT 1", subId));
    if (r.NetErr()) return std::nullopt;
    // Because of LIMIT 1, LastRec is 0 or 1 here.
    return r.LastRec() > 0;
}

std::optional<bool> hasOpenLetterCampaign(long long subId) {
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT 1 FROM campaigns WHERE sub_id=? AND processed=? AND "
                             "korlevel_tipus IN ('Altalanos', 'TlvNelkul') LIMIT 1",
                             subId, kUnprocessed));
    if (r.NetErr()) return std::nullopt;
    return r.LastRec() > 0;
}

std::optional<long long> markProcessedAtDesk(long long subId) {
    data::QueryResult r = data::SQL(data::sqlf(
        "UPDATE campaigns SET processed=?, processed_datetime=?, processed_user=? "
        "WHERE sub_id=? AND processed=?",
        kProcessedAtDesk, data::DATETIME(), tlv::S().AUSER.usernev, subId, kUnprocessed));
    if (r.NetErr()) {
        ui::error("SQL UPDATE hiba: " + r.Error());
        return std::nullopt;
    }
    return static_cast<long long>(r.affectedRows());
}

std::optional<std::vector<OpenCampaignSubscriber>> subscribersWithOpenCampaigns() {
    data::QueryResult r = data::SQL(
        data::sqlf("SELECT sub_id, MAX(sub_name) AS sub_name, MAX(city_name) AS city_name, "
                   "MAX(street_name) AS street_name, MAX(sub_hsz) AS sub_hsz, COUNT(*) AS db "
                   "FROM campaigns WHERE processed=? GROUP BY sub_id ORDER BY sub_name, sub_id",
                   kUnprocessed));
    // Unlike markProcessedAtDesk, a failure here shows no message.
    if (r.NetErr()) return std::nullopt;
    std::vector<OpenCampaignSubscriber> out;
    for (const data::Row& row : r.rows())
        out.push_back({row.FieldGet("sub_id").toInt(), row.FieldGet("sub_name").trimmed(),
                       row.FieldGet("city_name").trimmed(), row.FieldGet("street_name").trimmed(),
                       row.FieldGet("sub_hsz").trimmed(), row.FieldGet("db").toInt()});
    return out;
}

}  // namespace campaigns
