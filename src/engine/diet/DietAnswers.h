#pragma once

#include "api/HealthService.h"

#include <QString>

// The diet pages check every answer before they draw it. An answer that arrived but lacks a member a page needs
// (or holds it in the wrong type) fails like a server error, with this text, so the page shows its error view.
inline QString unreadableAnswerText()
{
    return HealthService::unreadableText();
}

// The failure for such an answer. No HTTP status applies: the answer itself was received.
inline ApiException unreadableAnswer()
{
    return ApiException(0, unreadableAnswerText());
}
