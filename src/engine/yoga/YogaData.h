#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ContentFiles;

// The yoga and breathing knowledge document "yoga.json": patterns, poses, routines, meditations, the mala,
// the daily practices and the yamas and niyamas. The whole document is checked against its shape when it is
// read, so no getter can fail afterwards; a document that does not fit is refused with the first offending
// member named.
class YogaData final
{
public:
    using Ptr = std::shared_ptr<const YogaData>;
    using TextSource = std::function<QCoro::Task<QString>()>;
    // The outcome of a load: the document, or the reason there is none.
    struct Loaded
    {
        Ptr data;
        QString error;
        bool ok() const { return data != nullptr; }
    };

    static constexpr const char* contentName = "yoga.json";
    static constexpr const char* assetPath = "assets/data/yoga.json";

    // Decodes and checks one document text.
    static Result<Ptr> parse(const QString& text);

    // The process-wide document "yoga.json" through the content files (a downloaded copy, else the installed
    // asset), read once and kept for the process; a failure keeps nothing, so a later call reads again.
    static QCoro::Task<Loaded> load(ContentFiles& content);
    // The same over any source of text. A text that does not fit the shape gives way to the installed copy at
    // `fallbackResource` when that one fits.
    static QCoro::Task<Loaded> load(TextSource source, QString fallbackResource = {});
    // The document held for the process, or null before the first successful load.
    static Ptr held();
    static void forgetHeld(); // tests only

    const Json& document() const { return m_doc; }

    QString disclaimer() const;
    const Json& breaths() const { return m_doc.at("breaths"); }
    const Json& poses() const { return m_doc.at("poses"); }
    const Json& routines() const { return m_doc.at("routines"); }
    const Json& meditations() const { return m_doc.at("meditations"); }
    const Json& yamaNiyama() const { return m_doc.at("yama_niyama"); }
    QStringList breathGroups() const { return strings("breath_groups"); }
    QStringList breathSafety() const { return strings("breath_safety"); }
    QStringList gateConditions() const { return strings("gate_conditions"); }
    QStringList poseFamilies() const { return strings("pose_families"); }
    QStringList yogaSafety() const { return strings("yoga_safety"); }
    QStringList dailyPractices() const { return strings("daily_practices"); }
    int mala() const { return m_doc.at("mala").get<int>(); }
    int restBetween() const { return m_doc.at("rest_between").get<int>(); }

    // The first pose in document order with that key, or null.
    const Json* pose(const QString& key) const;
    // The first entry of a list whose "key" is that text, or null.
    static const Json* byKey(const Json& list, const QString& key);

private:
    explicit YogaData(Json doc)
        : m_doc(std::move(doc))
    {}
    QStringList strings(const char* key) const;

    Json m_doc;
};
