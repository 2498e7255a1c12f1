#pragma once
// Codes a provider gives in TUpdateError::ErrorCode beside a refusal's text,
// for what the dataset and its reconcile handler must know beyond it.
namespace data {

// Refused: the table no longer holds the row (another user deleted it).
constexpr int kRowDeletedError = -1001;
// Not a refusal: an applied row read back, its Current the row as the table
// holds it after the change (what another user saved meanwhile in the fields
// the change left alone). The dataset takes it into the row; ApplyUpdates
// does not count it.
constexpr int kRowStoredAnswer = -1002;

}  // namespace data
