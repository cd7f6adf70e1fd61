#pragma once

#include "Platform/Dialogs.hpp"
#include "Services/DockRegistry.hpp"

namespace korvane {

// What the user is told when a record's changes could not be saved: which record, why, and that
// the changes are lost at the next start unless a later save succeeds. Or which removed record's
// file could not be deleted, why, and that the record comes back at the next start unless a later
// deletion succeeds.
MessageAlert saveFailureAlert(const DockRegistry::SaveFailure& failure);

} // namespace korvane
