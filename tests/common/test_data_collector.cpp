// The usage statistics against a tracking service on the loopback address: the
// exact query of each event, the site number, the user agent, events raised on
// a worker thread, the kept visitor id; nothing at all without an https
// endpoint, and nothing to a service the injected TLS configuration does not trust.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "common/data_collect/data_collector.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"
#include "common_test_support.h"
#include "network/loopback_https_server.h"

using namespace clavory;
using test_support::LoopbackHttpsServer;

namespace {

using Items = QList<std::pair<QString, QString>>;

// Stands in for the library bridge whose signals the collector follows.
class QuietBridge : public VantorWrapper {
public:
    // Nothing is overridden; the tests emit the inherited signals themselves, as the real bridge
    // would after an import or a sync.
    QuietBridge() : VantorWrapper(WithoutLibrary{}) {}
};

// Gives each test a running HTTPS server, a bridge and a folder for the visitor id. A collector is
// built inside the test from settings(), sends to that server, and is gone before these members
// are destroyed; the recorded requests are then compared with queries put together by head() and
// event().
class Statistics : public ::testing::Test {
protected:
    // Sending needs an application object and its event loop. One object serves the whole process,
    // so it is made once for the suite.
    static void SetUpTestSuite() { common_tests::test_app(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        server.route("GET", "/matomo.php", [](const LoopbackHttpsServer::Request&) {
            LoopbackHttpsServer::Response reply;
            reply.status = 204;
            return reply;
        });
        // Installed before a test builds its collector, so that the collector binds to this
        // bridge's signals.
        VantorWrapper::set_instance_for_tests(&bridge);
    }

    // The bridge is a member and dies after this call, so the global pointer to it has to be
    // cleared first.
    void TearDown() override { VantorWrapper::set_instance_for_tests(nullptr); }

    DataCollector::Settings settings(const QString& environment = QStringLiteral("prod"))
    {
        DataCollector::Settings s;
        s.endpoint = server.url(QStringLiteral("/matomo.php"));
        s.environment = environment;
        s.version = QStringLiteral("1.9.19");
        s.user_agent = user_agent();
        // Trusts the loopback server's certificate, which the default TLS configuration does not.
        s.tls = server.client_tls();
        // The path is the same on each call within a test, so collectors built one after another
        // share a visitor id. The "data" folder does not exist yet; the collector has to create
        // it.
        s.visitor_id_file = folder.filePath(QStringLiteral("data/visitor_id"));
        return s;
    }

    // Keeps the pairs in the order they were sent, with their values decoded, so comparing two
    // lists also checks the order of the parameters.
    static Items items(const LoopbackHttpsServer::Request& request)
    {
        Items list;
        for (const auto& [key, value] : QUrlQuery(request.url).queryItems(QUrl::FullyDecoded)) list.append({key, value});
        return list;
    }

    // The query every request starts with.
    static Items head(int site, const QString& visitor)
    {
        return {{"idsite", QString::number(site)}, {"rec", "1"},      {"apiv", "1"},
                {"send_image", "0"},               {"_id", visitor},  {"dimension1", "1.9.19"}};
    }

    // Expects site 7, the one for "prod", which is the default environment of settings(). An empty
    // value means that "e_v" is left out altogether, as for a banner click, and not sent empty.
    static Items event(const QString& visitor, const QString& category, const QString& action, const QString& name,
                       const QString& value = {})
    {
        Items list = head(7, visitor);
        list.append({{"e_c", category}, {"e_a", action}, {"e_n", name}});
        if (!value.isEmpty()) list.append({"e_v", value});
        return list;
    }

    QTemporaryDir folder;
    LoopbackHttpsServer server;
    QuietBridge bridge;
};

}  // namespace

TEST_F(Statistics, EachEventIsOneGetWithItsExactQuery)
{
    DataCollector collector(settings());
    collector.bind_events();
    collector.bind_events();  // a second binding reports nothing twice
    const QString id = collector.visitor_id();
    ASSERT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(id).hasMatch()) << id.toStdString();

    // A crash carries no event category. Its "cra_st" text is put together from the version, an
    // empty line, and the type with the message, so the version here has to match the one in
    // settings().
    Items crash = head(7, id);
    crash.append({{"ca", "1"},
                  {"cra", "disk full"},
                  {"cra_tp", "std::runtime_error"},
                  {"cra_st", "version: 1.9.19\n\nstd::runtime_error: disk full"},
                  {"cra_ru", "export/export_worker.cpp"},
                  {"cra_rl", "88"}});

    struct Row {
        const char* name;
        std::function<void()> raise;
        Items query;
    };
    const Row rows[] = {
        {"import finished", [&] { emit bridge.import_finished({"/private/clip.mov"}); },
         event(id, "import_files", "import", "import-finished", "1")},
        {"sync succeeded", [&] { emit bridge.sync_succeed(SyncInfo()); }, event(id, "sync", "sync", "sync-succeed", "1")},
        {"banner", [&] { collector.click_banner("English", "https://example.invalid/promo"); },
         event(id, "click_banner", "click", "banner:English")},
        {"AAF written", [&] { collector.export_aaf(true); }, event(id, "export_timeline", "export", "AAF", "1")},
        {"AAF failed", [&] { collector.export_aaf(false); }, event(id, "export_timeline", "export", "AAF", "0")},
        {"xmeml", [&] { collector.export_xml(true); }, event(id, "export_timeline", "export", "XML", "1")},
        {"FCPXML failed", [&] { collector.export_fcpxml(false); }, event(id, "export_timeline", "export", "FCPXML", "0")},
        {"DaVinci", [&] { collector.export_davinci(true); }, event(id, "export_timeline", "export", "Davinci", "1")},
        {"sync mode", [&] { collector.user_bits(SyncType::TimeCodeAndUserBits); },
         event(id, "user_bits", "sync_type", "user_bits:TimeCodeAndUserBits")},
        {"sync mode timecode", [&] { collector.user_bits(SyncType::TimeCode); },
         event(id, "user_bits", "sync_type", "user_bits:TimeCode")},
        {"feedback", [&] { collector.feedback("me@example.com", "Subject", "It drifts", {"https://x/1.png"}); },
         event(id, "feedback", "feedback", "feedback-uploaded", "1")},
        {"crash",
         [&] {
             collector.capture_exception(std::make_exception_ptr(std::runtime_error("disk full")),
                                         "export/export_worker.cpp", 88);
         },
         crash},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clear_requests();
        row.raise();
        ASSERT_TRUE(server.wait_for_requests(1));
        // Leaves time for a second request to arrive, so the count below would catch an event
        // reported twice after the double bind_events().
        QTest::qWait(20);
        ASSERT_EQ(server.requests().size(), 1);
        const LoopbackHttpsServer::Request& request = server.requests()[0];
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.url.path(), "/matomo.php");
        EXPECT_EQ(items(request), row.query);
        EXPECT_EQ(QString::fromUtf8(request.header("user-agent")), user_agent());
        EXPECT_TRUE(request.body.isEmpty());
        // Looks for pieces of the file name, banner link, mail address, feedback text and picture
        // link that the rows above pass in. None of them may appear in the request's address.
        for (const char* personal : {"me@example.com", "It drifts", "x/1.png", "promo", "clip.mov"})
            EXPECT_FALSE(request.target.contains(personal)) << personal;
    }

    // A sync type without a name sends nothing.
    server.clear_requests();
    collector.user_bits(9);
    // A request that is not sent cannot be waited for, so a known event follows as a marker. Once
    // it has arrived, a total of one shows that type 9 sent nothing.
    collector.export_xml(true);
    ASSERT_TRUE(server.wait_for_requests(1));
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Statistics, TheSiteFollowsTheEnvironment)
{
    struct Row {
        const char* environment;
        int site;
    };
    for (const Row& row : {Row{"prod", 7}, Row{"dev", 8}, Row{"test", 8}, Row{"uat", 8}, Row{"", 8}}) {
        SCOPED_TRACE(row.environment);
        EXPECT_EQ(DataCollector::site_for_environment(row.environment), row.site);
    }
    DataCollector collector(settings("dev"));
    collector.export_xml(true);
    ASSERT_TRUE(server.wait_for_requests(1));
    // value(0) gives an empty pair for an empty list, so a request without a query fails the
    // comparison instead of reading out of bounds.
    EXPECT_EQ(items(server.requests()[0]).value(0), (std::pair<QString, QString>{"idsite", "8"}));
}

TEST_F(Statistics, EventsFromAWorkerThreadAreSentFromTheGuiThread)
{
    DataCollector collector(settings());
    // A worker thread has no event loop: only a request handed to the GUI thread goes out.
    std::thread worker([&] {
        collector.export_fcpxml(true);
        collector.export_davinci(false);
    });
    // The GUI thread is blocked here, so the export calls must return without waiting for it, or
    // the join would never end. The requests go out once the wait below lets events run.
    worker.join();
    ASSERT_TRUE(server.wait_for_requests(2));
    QStringList names;
    for (const auto& request : server.requests()) names.append(QUrlQuery(request.url).queryItemValue("e_n"));
    // The two requests may arrive in either order, so the names are sorted before they are
    // compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Davinci", "FCPXML"}));
}

TEST_F(Statistics, TheVisitorIdIsRandomAndKept)
{
    const QString first = DataCollector(settings()).visitor_id();
    // The first collector is already gone, so the same id can only have come from the file.
    EXPECT_EQ(DataCollector(settings()).visitor_id(), first);

    QTemporaryDir other;
    DataCollector::Settings elsewhere = settings();
    elsewhere.visitor_id_file = other.filePath("visitor_id");
    // A different file gives a different id, so the id is not derived from the machine or the
    // user.
    EXPECT_NE(DataCollector(elsewhere).visitor_id(), first);

    // A damaged file is replaced by a new id.
    QFile file(settings().visitor_id_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an id");
    file.close();
    const QString renewed = DataCollector(settings()).visitor_id();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(renewed).hasMatch());
    // A second collector has to find the renewed id in the file; one made up afresh on each start
    // would differ.
    EXPECT_EQ(DataCollector(settings()).visitor_id(), renewed);
}

TEST_F(Statistics, NothingLeavesWithoutAnHttpsEndpointOrToAnUntrustedService)
{
    // Raises each kind of event from the first test, with empty arguments in places, so that a
    // single request getting out would fail the row. The exception goes in as type and message
    // texts here, not as an exception pointer.
    const auto raise_all = [&](DataCollector& collector) {
        collector.bind_events();
        emit bridge.import_finished({});
        emit bridge.sync_succeed(SyncInfo());
        collector.click_banner("English", "https://example.invalid");
        collector.export_aaf(true);
        collector.export_xml(true);
        collector.export_fcpxml(true);
        collector.export_davinci(true);
        collector.user_bits(SyncType::TimeCode);
        collector.feedback("", "", "", {});
        collector.capture_exception("std::bad_alloc", "std::bad_alloc", "main.cpp", 1);
    };

    struct Row {
        const char* name;
        std::function<void(DataCollector::Settings&)> change;
        // With nullptr the log is not looked at; it does not mean that the log has to be empty.
        const char* logged;
    };
    const Row rows[] = {
        {"no endpoint", [](DataCollector::Settings& s) { s.endpoint = QUrl(); }, nullptr},
        {"plain http",
         [&](DataCollector::Settings& s) { s.endpoint.setScheme("http"); },
         "not an https address"},
        {"certificate not trusted", [](DataCollector::Settings& s) { s.tls = QSslConfiguration::defaultConfiguration(); },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clear_requests();
        common_tests::LogCapture log;
        DataCollector::Settings s = settings();
        QTemporaryDir data;
        // Each row gets a fresh place for the id, so the check at the end cannot be met by a file
        // from an earlier row.
        s.visitor_id_file = data.filePath("visitor_id");
        row.change(s);
        {
            DataCollector collector(s);
            raise_all(collector);
            // There is no request to wait for, so a fixed time has to do. The untrusted case gets
            // longer, because there a connection is really tried and must fail in the TLS
            // handshake before any request is sent.
            QTest::qWait(row.name == std::string("certificate not trusted") ? 1500 : 300);
        }
        EXPECT_TRUE(server.requests().isEmpty());
        if (row.logged) {
            bool found = false;
            for (const std::string& line : log.lines()) found = found || line.find(row.logged) != std::string::npos;
            EXPECT_TRUE(found);
        }
        // Without an endpoint not even the visitor id is written.
        if (row.name == std::string("no endpoint")) EXPECT_FALSE(QFile::exists(s.visitor_id_file));
    }
}
