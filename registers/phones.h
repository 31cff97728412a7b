#pragma once
// Telephone numbers: the number register and the number-range insert.
#include <string>

#include "registers/register.h"

namespace registers {

// Starts-with searches on the number and on the subscriber's name.
std::string phoneListStatement(const std::string& number, const std::string& subscriber);
RegisterDef phonesDef();

Record loadPhone(const std::string& id);
// Refuses an empty number and a number that another row has (on insert and on edit).
SaveResult savePhone(const std::string& id, Record& rec);

// The range insert: both ends required, end >= start, a question above 10,000 numbers;
// every number not in the register yet is inserted with szamhordoz "N", in one
// transaction with multi-row statements. Returns the rows inserted, -1 when refused or
// failed (the clerk was told).
inline constexpr long long kRangeAskAbove = 10000;
long long insertPhoneRange(const std::string& start, const std::string& end);

// "Kiválaszt": the refusal for picking the number of row `id` ("" when it is free).
std::string phonePickRefusal(const std::string& id);

}  // namespace registers
