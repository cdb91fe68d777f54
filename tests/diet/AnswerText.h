#pragma once

#include "utils/Json.h"

#include <gtest/gtest.h>
#include <string>

// A fixture answer with the first `replace` in it written as `with` (as written when `replace` is empty), so a
// case changes one member of a full answer.
inline Json answerWith(std::string text, const std::string& replace, const std::string& with)
{
    if (!replace.empty()) {
        const size_t at = text.find(replace);
        EXPECT_NE(at, std::string::npos) << replace;
        text.replace(at, replace.size(), with);
    }
    return Json::parse(text);
}
