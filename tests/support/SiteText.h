#pragma once

// Marks a text the fake site writes into an answer that the application shows through t(). The catalogue check
// lists every literal marked so (tools/i18n/fixture_texts.py) beside the texts of the fixture files.
#define SITE_TEXT(text) text
