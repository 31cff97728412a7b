#pragma once
// The one integer type of table row ids (AUTO_INCREMENT keys) across modules' interfaces.
namespace tlv {
using RowId = long long;
}  // namespace tlv
