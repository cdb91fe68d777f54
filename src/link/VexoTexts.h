#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct VexoApp;

// The companion-app layer's own phrase table, shared in wording with the maker's other applications: the
// twelve languages it covers, in the order of each row.
const QStringList& vexoLinkLanguages();
// Every row: the English phrase and its twelve translations, in table order.
const QList<QPair<QString, QStringList>>& vexoLinkTable();

// The phrase in the current language: the table's translation for the twelve languages it covers, else t.
QString rt(const QString& text);
QString rt(const char* text);

// The about text of an app in the current language: its own translation when the registry gave one, else
// rt of the English text.
QString vexoAbout(const VexoApp& app);

// The label of a profile key in the current language; a key outside the nine is shown as it is.
QString vexoFieldName(const QString& key);
