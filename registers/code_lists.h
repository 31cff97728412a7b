#pragma once
// The code lists the registers show (product groups, units, device types). The desk loads
// them at its start; a register opened before that loads what is still empty.
namespace registers {

// Fills tlv::S().CIKKCSOP, MERTEKEGYSEG and DIGITTYPE from the system parameters where
// they are empty. Missing parameters leave the list empty without a message.
void ensureCodeLists();

}  // namespace registers
