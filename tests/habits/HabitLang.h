#pragma once

#include "i18n/I18n.h"

#include <QFile>

namespace habitfixtures {

// Switches to a language for one test with the installed translations, or with a catalogue of its own,
// and back to English with an empty catalogue afterwards.
class LangScope final
{
public:
    explicit LangScope(const QString& code, const QString& catalogue = {})
    {
        if (catalogue.isNull()) {
            QFile f(QStringLiteral(":/assets/i18n.json"));
            loadCatalogue(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        } else {
            loadCatalogue(catalogue);
        }
        AppLang::instance().set(code);
    }
    ~LangScope()
    {
        AppLang::instance().set(QStringLiteral("en"));
        loadCatalogue(QStringLiteral("{}"));
    }
    LangScope(const LangScope&) = delete;
    LangScope& operator=(const LangScope&) = delete;
};

} // namespace habitfixtures
