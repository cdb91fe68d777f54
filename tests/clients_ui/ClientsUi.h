#pragma once

#include "context/AppContext.h"
#include "platform/VexoContent.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/clients/ClientScreen.h"
#include "screens/clients/ClientsScreen.h"
#include "store/ClientStore.h"
#include "store/PracticeStore.h"
#include "support/Await.h"
#include "support/FakeClock.h"
#include "support/FakeCoach.h"
#include "support/FakeDesktop.h"
#include "support/FakePracticeCues.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"
#include "widgets/Access.h"
#include "widgets/PageHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// The client book in a window of its own over a real preferences file, the installed yoga and habits
// documents, a clock the test sets, the fake desktop and the fake plan-PDF service. The kit's keyboard order is
// installed, as the application has it.
class ClientsUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a11y::install();
        start();
    }
    void TearDown() override { stop(); }

    void start()
    {
        content = std::make_unique<ContentFiles>(*prefs, prefs.dir() + u"/content"_s, u"http://127.0.0.1:9"_s);
        store = std::make_unique<ClientStore>(*prefs, clock);
        await(store->init());
        practice = std::make_unique<PracticeStore>(clock);
        await(practice->init(&prefs.get()));
        host = std::make_unique<PageHost>();
        ctx = AppContext{};
        ctx.prefs = &prefs.get();
        ctx.content = content.get();
        ctx.clock = &clock;
        ctx.clients = store.get();
        ctx.practice = practice.get();
        ctx.cues = &cues;
        ctx.share = &desktop;
        ctx.files = &desktop;
        ctx.clipboard = &desktop;
        ctx.pages = host.get();
        host->setHome(new QWidget);
        host->resize(1000, 800);
        host->show();
        PlanPdfSettings pdf;
        pdf.baseUrl = site.baseUrl();
        pdf.folder = downloads.path();
        pdf.timeout = pdfTimeout;
        list = new ClientsScreen(ctx, nullptr, pdf);
        host->push(list);
        settle();
    }

    void stop()
    {
        host.reset();
        settle();
        practice.reset();
        store.reset();
        content.reset();
    }

    // A new run over the same preferences file.
    void restart()
    {
        stop();
        prefs.reopen();
        start();
    }

    // A new run over the same preferences file holding this book as stored.
    void restartWithBook(const QString& stored)
    {
        stop();
        ASSERT_TRUE(prefs->commit(PrefBatch().setString(ClientStore::clientsKey, stored)));
        prefs.reopen();
        start();
    }

    // A book as stored of clients "1" to "n" named "Client 1" to "Client n", each due by today in India, some of
    // them overdue; those that `longName` picks have a name longer than a chip shows, so theirs ends in "…".
    static QString dueBook(int n, const std::function<bool(int)>& longName = {})
    {
        Json book = Json::array();
        for (int i = 1; i <= n; ++i) {
            Client c;
            c.id = QString::number(i);
            c.name = u"Client %1"_s.arg(i);
            if (longName && longName(i))
                c.name += u" Meenakshi Sundaram Venkataraman Iyer of Thiruvananthapuram"_s;
            c.next = u"2024-05-%1"_s.arg(1 + i % 10, 2, 10, QLatin1Char('0'));
            book.push_back(c.toJson());
        }
        return json::dump(book);
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    template <typename F> static bool waitUntil(F done, int limitMs = 20'000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        return done();
    }

    Client addClient(const QString& name)
    {
        const Client c = await(store->add(name)).client;
        settle();
        return c;
    }
    Client client(const QString& id) const
    {
        const Client* c = store->byId(id);
        return c ? *c : Client();
    }
    void change(const QString& id, const std::function<void(Client&)>& edit)
    {
        Client c = client(id);
        edit(c);
        ASSERT_TRUE(await(store->update(c)));
        settle();
    }

    // The client's page, open and loaded.
    ClientScreen* openClient(const QString& id)
    {
        list->openClient(id);
        auto* page = qobject_cast<ClientScreen*>(host->top());
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_TRUE(waitUntil([page] { return page->isReady(); }));
        }
        return page;
    }
    template <typename P> P* top() const { return qobject_cast<P*>(host->top()); }

    // The open dialog of that type, or null.
    template <typename D> D* dialog() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        button->click();
        settle();
    }

    // The message shown now; skipMessage lets the next one in the queue be shown.
    QString message() const { return host->currentMessage(); }
    void skipMessage()
    {
        for (QTimer* timer : host->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->isActive() && timer->isSingleShot())
                timer->start(0);
        settle();
        settle();
    }

    std::chrono::milliseconds pdfTimeout{60'000};
    TempPrefs prefs;
    FakeClock clock{QDateTime(QDate(2024, 5, 10), QTime(3, 30), Qt::UTC)}; // 09:00 in India
    FakePracticeCues cues;
    FakeDesktop desktop;
    FakeSite site;
    FakeCoach coach{site};
    QTemporaryDir downloads;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<ClientStore> store;
    std::unique_ptr<PracticeStore> practice;
    std::unique_ptr<PageHost> host;
    AppContext ctx;
    ClientsScreen* list = nullptr;
};
