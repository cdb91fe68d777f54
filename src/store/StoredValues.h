#pragma once

#include "platform/Preferences.h"
#include "utils/Json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// How the local stores read their keys and keep aside what they could not read.
namespace stored {

// A stored key decoded, or nullopt when its value is not JSON text. An absent key reads as `absent`.
std::optional<Json> decode(const std::optional<PrefValue>& value, const char* absent);

// Copies of stored values that could not be read, kept until a save writes them in the same transaction as the
// values that overwrite their keys.
using Asides = std::vector<std::pair<QString, PrefValue>>;

// Where the unreadable stored value of `key` is kept: "<key><suffix>", or "<key><suffix>.2", ".3", … when that
// key already holds a different value.
QString asideKey(const Preferences& prefs, const QString& key, const QString& suffix, const PrefValue& value);
// Queues a copy of `value` under its aside key, unless that key holds it already.
void keepAside(Asides& asides, const Preferences& prefs, const QString& key, const QString& suffix,
               const PrefValue& value);
// Adds the queued copies to a save.
void addAsides(PrefBatch& batch, const Asides& asides);
// Drops the first `written` copies once a save that held them has landed. Saves overlap: a later one may hold
// copies an earlier one has already written, so fewer may be left.
void dropWritten(Asides& asides, size_t written);

} // namespace stored
