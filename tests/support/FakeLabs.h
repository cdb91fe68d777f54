#pragma once

#include "utils/Json.h"

class FakeAccounts;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The lab and family pages of the records service over a FakeSite. The family board of each account comes
// from labs/family_<user>.json in the fake site's data folder; 401 without a session.
class FakeLabs final
{
public:
    FakeLabs(FakeSite& site, FakeAccounts& accounts);

    // The family answer the site would send a user (an empty board when the user has no fixture).
    Json familyFor(const QString& user) const;

private:
    FakeResponse family(const RecordedRequest& r) const;

    FakeAccounts& m_accounts;
};
