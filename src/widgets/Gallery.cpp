/*
 * Builds sample screens from the app's widgets with fixed data, showing many of them in several
 * states. cardSections() and controlSections() each return a list of section cards, which cards(),
 * controls() and everything() put into a PageList; page() wraps the cards in a full Page, and
 * sheetContent() stands alone. Translated words go through text(), which picks the language when a
 * widget is built, so a new language needs a new build. The public builders create fresh widgets
 * without a parent, which the caller has to place or delete.
 */
#include "widgets/Gallery.h"

#include "i18n/I18n.h"
#include "widgets/Common.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/EmptyState.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageList.h"
#include "widgets/Progress.h"
#include "widgets/ProgressRow.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/Sparkline.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace gallery {

// Looks up the whole English string, so a phrase changed at a call site must be changed in the
// table too, or Hindi falls back to English. Any other language gets the English as it is.
QString text(const char* english)
{
    // Built on the first call and kept for the life of the program. Digits and units such as kcal,
    // kg and L stay in Latin script on both sides.
    static const QHash<QString, QString> hindi = {
        {QStringLiteral("Today"), QStringLiteral("आज")},
        {QStringLiteral("Energy"), QStringLiteral("ऊर्जा")},
        {QStringLiteral("of 2,200 kcal"), QStringLiteral("2,200 kcal में से")},
        {QStringLiteral("Protein"), QStringLiteral("प्रोटीन")},
        {QStringLiteral("78% of daily need"), QStringLiteral("रोज़ की ज़रूरत का 78%")},
        {QStringLiteral("Water"), QStringLiteral("पानी")},
        {QStringLiteral("Goal 2.5 L"), QStringLiteral("लक्ष्य 2.5 L")},
        {QStringLiteral("Streak"), QStringLiteral("लगातार")},
        {QStringLiteral("12 days"), QStringLiteral("12 दिन")},
        {QStringLiteral("Sleep"), QStringLiteral("नींद")},
        {QStringLiteral("Last night"), QStringLiteral("पिछली रात")},
        {QStringLiteral("Daily needs"), QStringLiteral("रोज़ की ज़रूरतें")},
        {QStringLiteral("Fibre"), QStringLiteral("फ़ाइबर")},
        {QStringLiteral("Iron"), QStringLiteral("आयरन")},
        {QStringLiteral("Calcium"), QStringLiteral("कैल्शियम")},
        {QStringLiteral("Vitamin C"), QStringLiteral("विटामिन C")},
        {QStringLiteral("Sodium"), QStringLiteral("सोडियम")},
        {QStringLiteral("Vitamin D"), QStringLiteral("विटामिन D")},
        {QStringLiteral("Trends"), QStringLiteral("रुझान")},
        {QStringLiteral("Weight"), QStringLiteral("वज़न")},
        {QStringLiteral("Resting heart rate"), QStringLiteral("आराम के समय धड़कन")},
        {QStringLiteral("Steps, last year"), QStringLiteral("कदम, पिछला साल")},
        {QStringLiteral("7 days"), QStringLiteral("7 दिन")},
        {QStringLiteral("Meals"), QStringLiteral("भोजन")},
        {QStringLiteral("Nothing logged yet today."), QStringLiteral("आज अभी कुछ दर्ज नहीं किया गया।")},
        {QStringLiteral("A very long section title that keeps going to show how headings wrap inside a narrow card"),
         QStringLiteral("एक बहुत लंबा खंड शीर्षक जो यह दिखाता है कि संकरे कार्ड में शीर्षक अगली पंक्ति में कैसे जाते हैं")},
        {QStringLiteral("Notes from the doctor: drink more water through the day, walk for thirty minutes after "
                        "dinner, and check your blood pressure every morning before breakfast."),
         QStringLiteral("डॉक्टर की सलाह: दिन भर में ज़्यादा पानी पिएँ, रात के खाने के बाद तीस मिनट टहलें, और हर "
                        "सुबह नाश्ते से पहले ब्लड प्रेशर जाँचें।")},
        {QStringLiteral("Shared link"), QStringLiteral("साझा लिंक")},
        {QStringLiteral("Buttons"), QStringLiteral("बटन")},
        {QStringLiteral("Save"), QStringLiteral("सहेजें")},
        {QStringLiteral("Add reading"), QStringLiteral("रीडिंग जोड़ें")},
        {QStringLiteral("Cancel"), QStringLiteral("रद्द करें")},
        {QStringLiteral("Not now"), QStringLiteral("अभी नहीं")},
        {QStringLiteral("Filters"), QStringLiteral("फ़िल्टर")},
        {QStringLiteral("Breakfast"), QStringLiteral("नाश्ता")},
        {QStringLiteral("Lunch"), QStringLiteral("दोपहर का खाना")},
        {QStringLiteral("Dinner"), QStringLiteral("रात का खाना")},
        {QStringLiteral("Snacks"), QStringLiteral("हल्का खाना")},
        {QStringLiteral("Vegetarian"), QStringLiteral("शाकाहारी")},
        {QStringLiteral("Vegan"), QStringLiteral("वीगन")},
        {QStringLiteral("High protein"), QStringLiteral("ज़्यादा प्रोटीन")},
        {QStringLiteral("Low sugar"), QStringLiteral("कम चीनी")},
        {QStringLiteral("Diabetes"), QStringLiteral("मधुमेह")},
        {QStringLiteral("Thyroid"), QStringLiteral("थायरॉइड")},
        {QStringLiteral("Pregnancy"), QStringLiteral("गर्भावस्था")},
        {QStringLiteral("Fields"), QStringLiteral("फ़ील्ड")},
        {QStringLiteral("Your name"), QStringLiteral("आपका नाम")},
        {QStringLiteral("Weight (kg)"), QStringLiteral("वज़न (kg)")},
        {QStringLiteral("Notes"), QStringLiteral("नोट्स")},
        {QStringLiteral("Sedentary"), QStringLiteral("कम सक्रिय")},
        {QStringLiteral("Moderately active"), QStringLiteral("मध्यम सक्रिय")},
        {QStringLiteral("Very active"), QStringLiteral("बहुत सक्रिय")},
        {QStringLiteral("Choices"), QStringLiteral("विकल्प")},
        {QStringLiteral("Remind me every morning"), QStringLiteral("हर सुबह याद दिलाएँ")},
        {QStringLiteral("Share with family"), QStringLiteral("परिवार के साथ साझा करें")},
        {QStringLiteral("Slow"), QStringLiteral("धीमी")},
        {QStringLiteral("Normal"), QStringLiteral("सामान्य")},
        {QStringLiteral("Fast"), QStringLiteral("तेज़")},
        {QStringLiteral("Breath pace"), QStringLiteral("साँस की गति")},
        {QStringLiteral("My habits"), QStringLiteral("मेरी आदतें")},
        {QStringLiteral("Progress"), QStringLiteral("प्रगति")},
        {QStringLiteral("Learn"), QStringLiteral("सीखें")},
        {QStringLiteral("Loading"), QStringLiteral("लोड हो रहा है")},
        {QStringLiteral("Water and drinks"), QStringLiteral("पानी और पेय")},
        {QStringLiteral("Asha Verma"), QStringLiteral("आशा वर्मा")},
        {QStringLiteral("Saved"), QStringLiteral("सहेजा गया")},
        {QStringLiteral("Undo"), QStringLiteral("वापस लें")},
        {QStringLiteral("Session length"), QStringLiteral("सत्र की अवधि")},
        {QStringLiteral("Choose how long to practise and at what pace."),
         QStringLiteral("चुनें कि कितनी देर और किस गति से अभ्यास करना है।")},
        {QStringLiteral("Minutes"), QStringLiteral("मिनट")},
        {QStringLiteral("Start"), QStringLiteral("शुरू करें")},
        {QStringLiteral("Add"), QStringLiteral("जोड़ें")},
        {QStringLiteral("Drinks"), QStringLiteral("पेय")},
        {QStringLiteral("Buttermilk"), QStringLiteral("छाछ")},
        {QStringLiteral("Green tea"), QStringLiteral("ग्रीन टी")},
    };
    const QString en = QString::fromUtf8(english);
    if (appLang() == QLatin1String("hi"))
        return hindi.value(en, en);
    return en;
}

namespace {

QString tx(const char* english)
{
    return text(english);
}

// Lays widgets side by side in a new holder, which becomes their parent through the layout. The
// holder itself has no parent yet, so whoever takes the result owns the whole group.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    // The default margins would add up where rows and columns are nested, so the holder has none.
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* x : widgets)
        l->addWidget(x);
    // The stretch takes the spare width; without it the widgets would be spread over the whole
    // row.
    l->addStretch(1);
    return w;
}

// The vertical counterpart of row(), but with no stretch at the end: spare height goes to the
// widgets themselves. Nesting is how captions sit tight above their fields, with a spacing of 4
// inside and 12 outside.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 10)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* x : widgets)
        l->addWidget(x);
    return w;
}

// One labelled need: the name and its percentage above a bar in the colour of that share.
QWidget* needRow(const char* name, double percent)
{
    // percent is on a scale where 100 is the full need, and it may exceed that; NaN stands for a
    // value that is not known.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* label = new TextLabel(tx(name), hudTheme().text.bodyMedium);
    label->setMaxLines(1);
    head->addWidget(label, 1);
    // NaN has to be caught before qRound(), whose result would be meaningless for it; a dash is
    // shown instead. 64 becomes "64%".
    const QString pct = std::isnan(percent) ? QStringLiteral("—") : QString::number(qRound(percent)) + QLatin1Char('%');
    auto* value = new TextLabel(pct, hudTheme().text.labelLarge);
    value->setColor(std::isnan(percent) ? QColor::fromRgba(hudTheme().palette.muted) : pctQColor(percent));
    head->addWidget(value);
    l->addLayout(head);
    // The bar takes a fraction, so 32 is passed as 0.32 and 170 as 1.7. Nothing is clamped here,
    // and NaN is passed on as NaN.
    l->addWidget(new ProgressRow(percent / 100.0, pctQColor(percent)));
    return w;
}

QWidget* caption(const QString& s)
{
    auto* label = new TextLabel(s, hudTheme().text.labelMedium);
    label->setMaxLines(1);
    return label;
}

// Returns cards that have no parent yet; the caller must hand the list to something that takes
// them, as cards() does with PageList. Every call builds a new set, since a widget can sit in one
// place only.
QList<QWidget*> cardSections()
{
    QList<QWidget*> out;
    // The tiles differ in what they pass: Energy leaves the colour out, Protein derives it from
    // the same 78 that its text states, and Streak has an empty third text.
    const QList<QWidget*> tiles = {
        new StatCard(tx("Energy"), QStringLiteral("1,840 kcal"), tx("of 2,200 kcal"),
                     QStringLiteral("local_fire_department")),
        new StatCard(tx("Protein"), QStringLiteral("62 g"), tx("78% of daily need"), QStringLiteral("fitness_center"),
                     pctQColor(78)),
        new StatCard(tx("Water"), QStringLiteral("1.6 L"), tx("Goal 2.5 L"), QStringLiteral("water_drop"),
                     argb(0xFF38BDF8)),
        new StatCard(tx("Streak"), tx("12 days"), {}, QStringLiteral("emoji_events"), argb(hud::Gold)),
        new StatCard(tx("Sleep"), QStringLiteral("7 h 20 m"), tx("Last night"), QStringLiteral("bedtime"),
                     argb(hud::Pink)),
    };
    out << new SectionCard(tx("Today"), new ResponsiveGrid(170, tiles), nullptr, QStringLiteral("insights"));

    // The shares run from 32 through 96 to 141 and 170, so values both below and above the full
    // need appear, and the NaN goes through the dash branch of needRow().
    auto* needs = new ResponsiveGrid(260, {needRow("Fibre", 32), needRow("Iron", 64), needRow("Calcium", 96),
                                           needRow("Vitamin C", 170), needRow("Sodium", 141),
                                           needRow("Vitamin D", std::numeric_limits<double>::quiet_NaN())});
    out << new SectionCard(tx("Daily needs"), needs, nullptr, QStringLiteral("bar_chart"));

    QList<double> steps;
    // Two sine waves, one repeating about every 145 days and one about every 19, give a year of
    // points between 3,600 and 9,400. With no random numbers the curve is the same in every run.
    for (int i = 0; i < 365; ++i)
        steps << 6500 + 2200 * std::sin(i / 23.0) + 700 * std::sin(i / 3.1);
    // Three series of different length: seven points, eight points with a band from 60 to 72 that
    // only the 74 leaves, and the 365 from above.
    auto* trends = column({
        caption(tx("Weight")),
        new Sparkline({71.8, 71.5, 71.9, 71.2, 70.8, 70.9, 70.4}, argb(hud::Accent), 56),
        caption(tx("Resting heart rate")),
        new Sparkline({64, 66, 71, 69, 74, 67, 65, 63}, argb(hud::Pink), 56, SparkBand{60, 72}),
        caption(tx("Steps, last year")),
        new Sparkline(steps, argb(0xFF38BDF8), 90),
    });
    auto* range = makeChip(tx("7 days"), true);
    range->setChecked(true);
    out << new SectionCard(tx("Trends"), trends, range, QStringLiteral("show_chart"));

    out << new SectionCard(tx("Meals"),
                           new EmptyState(QStringLiteral("restaurant_menu"), tx("Nothing logged yet today.")), nullptr,
                           QStringLiteral("restaurant_menu"));

    // The last label is one long run without spaces, which cannot wrap between words as the note
    // at the top can.
    auto* longText = column({
        new TextLabel(tx("Notes from the doctor: drink more water through the day, walk for thirty minutes after "
                         "dinner, and check your blood pressure every morning before breakfast.")),
        caption(tx("Shared link")),
        new TextLabel(QStringLiteral("https://vexo.example/lms/health/share/"
                                     "8f3a9c2e4b1d7f6a0c5e9b2d4f8a1c3e7b9d2f4a6c8e0b1d3f5a7c9e1b3d5f7a9c")),
    });
    out << new SectionCard(
        tx("A very long section title that keeps going to show how headings wrap inside a narrow card"), longText,
        nullptr, QStringLiteral("description"));
    return out;
}

// Like cardSections(), returns new cards without a parent. No signal is connected, so the controls
// change their own state when used and do nothing else.
QList<QWidget*> controlSections()
{
    QList<QWidget*> out;
    // Disabled and built with the same label as the enabled Save button further down, so the two
    // differ in state alone.
    auto* disabled = new QPushButton(tx("Save"));
    disabled->setEnabled(false);
    auto* outlined = new QPushButton(tx("Add reading"));
    setHudRole(outlined, HudRole::Outlined);
    auto* textButton = new QPushButton(tx("Not now"));
    setHudRole(textButton, HudRole::Text);
    auto* fab = new QPushButton;
    setHudRole(fab, HudRole::Fab);
    fab->setIcon(icon(QStringLiteral("add"), QColor::fromRgba(hudTheme().palette.onAccent)));
    fab->setIconSize(QSize(24, 24));
    auto* buttonsBox = new QWidget;
    auto* buttonsFlow = new FlowLayout(buttonsBox, 10, 10);
    // A braced list in a range-for must have one element type. The casts give it QWidget* whatever
    // pointer type each helper returns.
    for (QWidget* b : {static_cast<QWidget*>(new QPushButton(tx("Save"))), static_cast<QWidget*>(outlined),
                       static_cast<QWidget*>(textButton), static_cast<QWidget*>(disabled),
                       static_cast<QWidget*>(makeIconButton(QStringLiteral("edit"), tx("Save"))),
                       static_cast<QWidget*>(makeIconButton(QStringLiteral("delete"), tx("Cancel"), argb(hud::Alarm))),
                       static_cast<QWidget*>(fab)})
        buttonsFlow->addWidget(b);
    out << new SectionCard(tx("Buttons"), buttonsBox, nullptr, QStringLiteral("tune"));

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips);
    int i = 0;
    for (const char* name : {"Breakfast", "Lunch", "Dinner", "Snacks", "Vegetarian", "Vegan", "High protein",
                             "Low sugar", "Diabetes", "Thyroid", "Pregnancy"}) {
        QPushButton* chip = makeChip(tx(name));
        // Checks every fourth chip from the second on, at positions 1, 5 and 9: Lunch, Vegan and
        // Thyroid.
        chip->setChecked(i % 4 == 1);
        flow->addWidget(chip);
        ++i;
    }
    out << new SectionCard(tx("Filters"), chips, nullptr, QStringLiteral("filter_list"));

    auto* name = new QLineEdit;
    name->setPlaceholderText(tx("Your name"));
    auto* weight = new QLineEdit(QStringLiteral("70.4"));
    auto* activity = new ElidedComboBox;
    activity->addItems({tx("Sedentary"), tx("Moderately active"), tx("Very active")});
    activity->setCurrentIndex(1);
    auto* minutes = new QSpinBox;
    // The range goes first because setValue() clamps to the range in force at that moment.
    minutes->setRange(1, 60);
    minutes->setValue(10);
    // A fixed date rather than the current one keeps the screen the same from day to day.
    auto* date = new QDateEdit(QDate(2024, 3, 5));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The string is split at other places than in the table of text(), but adjacent literals join
    // into the same text, so the lookup still finds it.
    auto* notes = new QPlainTextEdit(tx("Notes from the doctor: drink more water through the day, walk for thirty "
                                        "minutes after dinner, and check your blood pressure every morning before "
                                        "breakfast."));
    notes->setFixedHeight(84);
    auto* fields = new ResponsiveGrid(
        220, {column({caption(tx("Your name")), name}, 4), column({caption(tx("Weight (kg)")), weight}, 4),
              column({caption(tx("Breath pace")), activity}, 4), column({caption(tx("Minutes")), minutes}, 4),
              column({caption(tx("Today")), date}, 4)});
    out << new SectionCard(tx("Fields"), column({fields, column({caption(tx("Notes")), notes}, 4)}, 12), nullptr,
                           QStringLiteral("edit"));

    auto* remind = new QCheckBox(tx("Remind me every morning"));
    remind->setChecked(true);
    auto* share = new QCheckBox(tx("Share with family"));
    auto* slow = new QRadioButton(tx("Slow"));
    auto* normal = new QRadioButton(tx("Normal"));
    normal->setChecked(true);
    auto* fast = new QRadioButton(tx("Fast"));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(62);
    auto* tabs = new QTabBar;
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    for (const char* tab : {"Today", "My habits", "Progress", "Learn"})
        tabs->addTab(tx(tab));
    // Must follow the loop, because an index that has no tab yet is ignored. Index 1 is My habits.
    tabs->setCurrentIndex(1);
    // The same class and labels as the two check boxes above; the Switch role makes the
    // difference. In each pair the first is on and the second off.
    auto* reminders = new QCheckBox(tx("Remind me every morning"));
    setHudRole(reminders, HudRole::Switch);
    reminders->setChecked(true);
    auto* family = new QCheckBox(tx("Share with family"));
    setHudRole(family, HudRole::Switch);
    auto* checks = new QWidget;
    auto* checksFlow = new FlowLayout(checks, 18, 10);
    for (QWidget* w : {static_cast<QWidget*>(remind), static_cast<QWidget*>(share), static_cast<QWidget*>(reminders),
                       static_cast<QWidget*>(family)})
        checksFlow->addWidget(w);
    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const char* segmentNames[] = {"Slow", "Normal", "Fast"};
    for (int s = 0; s < 3; ++s) {
        auto* b = new QPushButton(tx(segmentNames[s]));
        b->setCheckable(true);
        b->setChecked(s == 1);
        setHudRole(b, HudRole::Segment);
        // Index 0 is First, 2 is Last and 1 falls through to Middle. With the spacing of 0 set
        // above, the three sit edge to edge.
        setSegmentPlace(b, s == 0 ? SegmentPlace::First : s == 2 ? SegmentPlace::Last : SegmentPlace::Middle);
        segmentRow->addWidget(b);
    }
    segmentRow->addStretch(1);
    auto* radios = new QWidget;
    auto* radiosFlow = new FlowLayout(radios, 18, 10);
    // Adding them here makes radios the parent of all three, and radio buttons under one parent
    // exclude each other. Spread over separate holders, several could be on at once.
    for (QWidget* w : {static_cast<QWidget*>(slow), static_cast<QWidget*>(normal), static_cast<QWidget*>(fast)})
        radiosFlow->addWidget(w);
    out << new SectionCard(tx("Choices"),
                           column({checks, radios, segments, caption(tx("Breath pace")), slider, tabs}, 12), nullptr,
                           QStringLiteral("check_circle"));

    auto* determinate = new LinearProgress(4);
    // This bar is given a fraction, while the QProgressBar below counts from 0 to 100. The
    // LinearProgress(2) in the card is not given a value.
    determinate->setValue(0.6);
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(35);
    out << new SectionCard(
        tx("Loading"),
        column({row({new Spinner(36, 4), new Spinner(20, 2)}, 18), new LinearProgress(2), determinate, bar}, 14),
        nullptr, QStringLiteral("timer"));
    return out;
}

} // namespace

QWidget* cards()
{
    return new PageList(cardSections());
}

QWidget* controls()
{
    return new PageList(controlSections());
}

QWidget* everything()
{
    // Calls both builders again, so the result shares no widget with cards() or controls() and all
    // three can exist together.
    return new PageList(cardSections() + controlSections());
}

Page* page()
{
    auto* p = new Page(tx("Water and drinks"));
    p->setSubtitle(tx("Asha Verma"));
    p->setActions({makeIconButton(QStringLiteral("calendar_today"), tx("Today")),
                   makeIconButton(QStringLiteral("more_vert"), tx("Filters"))});
    // The callback does nothing, as the data is fixed. Busy is switched on just below and not off
    // again here, so the page is handed over in that state.
    p->setRefresh([] {});
    p->setBusy(true);
    auto* fab = new QPushButton(tx("Add"));
    setHudRole(fab, HudRole::Fab);
    fab->setIcon(icon(QStringLiteral("add"), QColor::fromRgba(hudTheme().palette.onAccent)));
    fab->setIconSize(QSize(22, 22));
    p->setFloatingButton(fab);
    p->setBody(cards());
    return p;
}

QWidget* sheetContent()
{
    // Only the content is built here: nothing is connected, so Start does nothing until the caller
    // wires it, and the result has no parent.
    auto* title = new TextLabel(tx("Session length"), hudTheme().text.titleLarge);
    auto* lead = new TextLabel(tx("Choose how long to practise and at what pace."), hudTheme().text.bodyMedium);
    lead->setColor(QColor::fromRgba(hudTheme().palette.muted));
    auto* minutes = new QSlider(Qt::Horizontal);
    minutes->setRange(1, 30);
    minutes->setValue(10);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips);
    for (const char* name : {"Slow", "Normal", "Fast"}) {
        QPushButton* chip = makeChip(tx(name));
        // QByteArray compares the characters, where two plain char pointers would compare
        // addresses. The test uses the English name, so Normal is checked in Hindi too.
        chip->setChecked(QByteArray(name) == "Normal");
        flow->addWidget(chip);
    }
    auto* start = new QPushButton(tx("Start"));
    return column({title, lead, caption(tx("Minutes")), minutes, caption(tx("Breath pace")), chips, start}, 12);
}

} // namespace gallery
