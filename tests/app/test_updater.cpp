// The updater against a loopback service: the version rule, the version check
// with its answers and transport refusals, the package download with its
// length and digest checks, the Linux refusal, the housekeeping of the updater
// program and the restart command.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <stdexcept>

#include "app_test_support.h"
#include "update/linux_updater.h"
#include "update/macos_updater.h"
#include "update/updater.h"
#include "update/updater_housekeeping.h"
#include "update_test_support.h"

namespace {

using namespace clavory;
using test_support::LoopbackHttpsServer;
using update_tests::on_worker;
using update_tests::ServiceAt;
using Response = LoopbackHttpsServer::Response;

// Every pair is compared in both directions, so swapping the arguments has to negate the result.
TEST(VersionRule, ComparesFieldByFieldAsNumbersOfAnyLength)
{
    // Missing and empty fields count as 0, so 1.9 equals 1.9.0 and 1..2 equals 1.0.2. Text from
    // the first dash on is dropped: 1.9.19-beta equals 1.9.19, and -1.9 is left empty and equals
    // 0. Comparison stops at the first difference, so 1.x against 2.0 is settled by 1 and 2
    // without reading the x.
    const struct {
        const char* local;
        const char* remote;
        int result;
    } cases[] = {
        {"1.9", "1.9.0", 0},           {"1.9", "1.9.1", -1},       {"1.9", "1.10", -1},
        {"1.09.1", "1.9.01", 0},       {"1.9.19-beta", "1.9.19", 0}, {"1.9.19-beta", "1.9.20", -1},
        {"1..2", "1.0.2", 0},          {"", "0.0", 0},             {"", "0.1", -1},
        {"-1.9", "0", 0},              {"1.x", "2.0", -1},
        // Fields past any machine integer still compare by their value.
        {"1.99999999999999999999999", "1.100000000000000000000000", -1},
        {"18446744073709551616", "18446744073709551615", 1},
        {"0000000000000000000000000000007", "7", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Updater::_compare_version(c.local, c.remote), c.result) << c.local << " vs " << c.remote;
        EXPECT_EQ(Updater::_compare_version(c.remote, c.local), -c.result) << c.remote << " vs " << c.local;
    }
    // Here the leading fields tie, so the unreadable one has to be parsed: 9b against 9, and "19 "
    // against a missing field. Both throw instead of counting as some number.
    for (const char* bad : {"1.9b", "1.9.19 "})
        EXPECT_THROW(Updater::_compare_version(bad, "1.9"), std::invalid_argument) << bad;
}

TEST(VersionRule, ShortFormAndDisplay)
{
    // Two dotted fields stay, plus the first dashed part only: 1.9.19-rc-2 gives 1.9-rc. A bare
    // final dash is kept, so 1.9.19- gives 1.9-, and an empty version stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"1.9.19", "1.9"}, {"1.10.3", "1.10"},         {"1.9", "1.9"},         {"7", "7"},
        {"1.9.19-beta", "1.9-beta"}, {"1.9.19-rc-2", "1.9-rc"}, {"1.9.19-", "1.9-"}, {"", ""},
    };
    for (const auto& [version, short_form] : cases) EXPECT_EQ(Updater::extract_major_minor(version), short_form) << version;
    EXPECT_EQ(Updater::current_version_display(), "V 1.9");
}

// The base address names the service's folder, with or without its final "/":
// relative references land inside it, absolute ones keep only its origin.
TEST(ServiceBase, ReferencesResolveInsideTheBaseFolderWithOrWithoutItsFinalSlash)
{
    for (const char* base : {"https://svc.example/api", "https://svc.example/api/"}) {
        SCOPED_TRACE(base);
        ServiceEndpoint endpoint;
        endpoint.base = QUrl(QString::fromLatin1(base));
        // Plain URL resolution would replace the last segment of a base without a final slash and
        // lose "api", so resolved() has to treat that segment as a folder.
        EXPECT_EQ(endpoint.resolved("feedback/submit/?device=6").toString(),
                  "https://svc.example/api/feedback/submit/?device=6");
        EXPECT_EQ(endpoint.resolved("feedback/singleUpload/?device=6").toString(),
                  "https://svc.example/api/feedback/singleUpload/?device=6");
        // The reference brings its own /api, which must appear once in the result and not be added
        // to the base's folder.
        EXPECT_EQ(endpoint.resolved("/api/version/sync/?device=6").toString(),
                  "https://svc.example/api/version/sync/?device=6");
    }
    // Without a base there is nothing to resolve against, and the result is an empty URL, not a
    // relative one.
    EXPECT_EQ(ServiceEndpoint{}.resolved("feedback/submit/?device=6"), QUrl());
}

// Builds a reply with a single release record. The status is a QJsonValue so that a case can send
// the text "200" where the number is expected.
QByteArray version_answer(const QString& version, const QJsonValue& status = 200)
{
    QJsonObject record{{"version_name", version}, {"package_uri", "https://127.0.0.1/package.zip"}, {"md5", "00"}};
    return QJsonDocument(QJsonObject{{"status", status}, {"data", QJsonArray{record}}}).toJson();
}

using update_tests::json;

class VersionCheck : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no check runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error().toStdString(); }

    void answer(Response response)
    {
        // The handler holds its own copy of the response, as the caller's may be a temporary. The
        // loops over cases count on a later call for the same path replacing the earlier one.
        server.route("GET", "/api/version/sync/", [response](const LoopbackHttpsServer::Request&) { return response; });
    }
    Updater::Answer check() { return on_worker([this] { return updater.check_for_updates(); }); }

    LoopbackHttpsServer server;
    LinuxUpdater updater;
};

TEST_F(VersionCheck, AnswersOfTheService)
{
    ServiceAt service(server);
    // The two results are separate: information says the reply was usable, newer says it should be
    // offered. An equal or older version gives information without an offer; 1.9.2 is older than
    // 1.9.19 because 2 is less than 19, although as text it would sort after it. For 1.9b the
    // version rule throws, and the check has to turn that into no information.
    const struct {
        const char* name;
        Response response;
        bool newer;
        bool information;
    } cases[] = {
        {"newer", json(version_answer("1.10.0")), true, true},
        {"equal", json(version_answer("1.9.19")), false, true},
        {"older", json(version_answer("1.9.2")), false, true},
        {"status as text", json(version_answer("2.0", "200")), false, false},
        {"service refusal", json(version_answer("2.0", 500)), false, false},
        {"http 500", json(version_answer("2.0"), 500), false, false},
        {"not json", json("<html>"), false, false},
        {"empty data", json(R"({"status":200,"data":[]})"), false, false},
        {"no md5", json(R"({"status":200,"data":[{"version_name":"2.0","package_uri":"https://x/p"}]})"), false, false},
        {"unreadable version", json(version_answer("1.9b")), false, false},
        {"oversized", json("{\"status\":200,\"pad\":\"" + QByteArray(200 * 1024, 'x') + "\"}"), false, false},
    };
    for (const auto& c : cases) {
        answer(c.response);
        const auto [newer, information] = check();
        EXPECT_EQ(newer, c.newer) << c.name;
        EXPECT_EQ(information.has_value(), c.information) << c.name;
    }
    const auto& last = server.requests().back();
    // The query survives resolution against the base, and its device value is the same 6 that
    // LinuxUpdater::_machine() returns.
    EXPECT_EQ(last.target, "/api/version/sync/?device=6");
    // The suffix plays no part in the comparison, where 10 beats 9, but it is kept in the version
    // handed on.
    answer(json(version_answer("1.10.0-beta")));
    const auto [newer, information] = check();
    ASSERT_TRUE(newer && information);
    EXPECT_EQ(information->version(), "1.10.0-beta");
    EXPECT_EQ(information->uri(), "https://127.0.0.1/package.zip");
}

// Whatever status the service answers with, it is an answer: the check logs the
// status and ends, and no transport error is logged beside it.
TEST_F(VersionCheck, EveryHttpStatusIsAnAnswerNotATransportError)
{
    ServiceAt service(server);
    for (const int status : {400, 401, 404, 407, 418, 500, 503}) {
        SCOPED_TRACE(status);
        // The body offers a newer version each time, so only the HTTP status can be the reason for
        // finding nothing.
        answer(json(version_answer("2.0"), status));
        update_tests::LogCapture log;
        const auto [newer, information] = check();
        EXPECT_FALSE(newer);
        EXPECT_FALSE(information.has_value());
        // The newline in the searched text ties the number to the end of its line, so a longer
        // number starting with the same digits would not match.
        EXPECT_TRUE(log.contains("check for update response status " + std::to_string(status) + "\n")) << log.text();
        // Looks for "error " at the start of the log and after each line break, so the word inside
        // a message does not count.
        EXPECT_FALSE(log.text().starts_with("error ") || log.contains("\nerror ")) << log.text();
    }
}

TEST_F(VersionCheck, RedirectsOnlyWithinTheOrigin)
{
    ServiceAt service(server);
    // The redirect target offers 3.0, so a redirect that was followed shows up as a newer version.
    server.route("GET", "/api/moved/", [](const LoopbackHttpsServer::Request&) { return json(version_answer("3.0")); });
    const auto redirect = [this](const QByteArray& target) {
        Response moved;
        moved.status = 302;
        moved.headers = {{"Location", target}};
        return moved;
    };
    const QByteArray port = QByteArray::number(server.port());
    const struct {
        const char* name;
        QByteArray location;
        bool followed;
    } cases[] = {
        {"same host", "https://127.0.0.1:" + port + "/api/moved/", true},
        {"other host", "https://localhost:" + port + "/api/moved/", false},
        {"plain http", "http://127.0.0.1:" + port + "/api/moved/", false},
    };
    for (const auto& c : cases) {
        answer(redirect(c.location));
        // Without this, the request that followed the first redirect would still be listed and
        // make the refused cases look as if they had been reached.
        server.clear_requests();
        const auto [newer, information] = check();
        EXPECT_EQ(newer, c.followed) << c.name;
        // Looks at the requests as well as the answer: a refused target must not be contacted,
        // which is more than having its reply ignored.
        const bool reached = std::any_of(server.requests().begin(), server.requests().end(),
                                         [](const auto& r) { return r.url.path() == "/api/moved/"; });
        EXPECT_EQ(reached, c.followed) << c.name;
    }
}

TEST_F(VersionCheck, RefusedTransportsEndTheCheck)
{
    ServiceAt service(server, 1000);
    // A certificate the configuration does not trust.
    ServiceAt::change([](ServiceEndpoint& e) { e.tls = QSslConfiguration::defaultConfiguration(); });
    // The answer offers a newer version, so missing information can only come from the refused
    // connection.
    answer(json(version_answer("3.0")));
    EXPECT_FALSE(check().second.has_value());
    // Trust is put back, so the next case fails for its own reason and not on the certificate
    // again.
    ServiceAt::change([this](ServiceEndpoint& e) { e.tls = server.client_tls(); });

    // A service that never answers: the check ends by its timeout.
    Response held;
    held.hold = true;
    answer(held);
    EXPECT_FALSE(check().second.has_value());

    // A plain-http address is never contacted.
    QTcpServer plain;
    // Listens on a free port and accepts nothing itself, so a connection attempt would stay
    // visible as pending.
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    ServiceAt::change([&](ServiceEndpoint& e) { e.base = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(plain.serverPort())); });
    EXPECT_FALSE(check().second.has_value());
    // Gives the event loop time to notice a connection, so that finding none pending means
    // something.
    QTest::qWait(50);
    EXPECT_FALSE(plain.hasPendingConnections());

    // No service address: nothing asked.
    server.clear_requests();
    ServiceAt::change([](ServiceEndpoint& e) { e.base = QUrl(); });
    EXPECT_FALSE(check().second.has_value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VersionCheck, OverlappingAndDevelopmentChecksAnswerAtOnce)
{
    ServiceAt service(server);
    Response held;
    held.hold = true;
    // The first check has to stay in progress while the second is made, and a held reply keeps it
    // there.
    answer(held);
    std::unique_ptr<QThread> first(QThread::create([this] { updater.check_for_updates(); }));
    first->start();
    // Only once the request has arrived is the first check known to be under way. Without this
    // wait the second call could get in first and be the one that is held.
    ASSERT_TRUE(server.wait_for_requests(1, 10000));
    update_tests::LogCapture log;
    const auto [newer, information] = updater.check_for_updates();  // no request: answers at once
    EXPECT_FALSE(newer);
    ASSERT_TRUE(information.has_value());
    // The overlapping check answers with the running version and an empty address, so information
    // is present here although nothing was asked.
    EXPECT_EQ(information->version(), "1.9.19");
    EXPECT_TRUE(information->uri().isEmpty());
    EXPECT_TRUE(log.contains("checking"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isFinished(); }, 20000));  // the held one times out
    // The thread has to have ended before its unique_ptr destroys the QThread at the end of the
    // test.
    first->wait();
    answer(json(version_answer("2.0")));
    EXPECT_TRUE(check().first);  // the flag was cleared

    // A build not marked as shipped asks nothing, even though a reachable service still offers
    // 2.0.
    ServiceAt::change([](ServiceEndpoint& e) { e.shipped = false; });
    server.clear_requests();
    const auto development = check();
    EXPECT_FALSE(development.first);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Downloads and installs through the base updater; counts the installations.
class RecordingUpdater : public Updater {
public:
    bool install(const QString&, QFile& zip_file, const ProgressCallback&) override
    {
        ++installs;
        // readAll() starts at the file's current position, so comparing the bytes later also
        // proves that update() hands over a readable file positioned at its start.
        installed = zip_file.readAll();
        return true;
    }
    int _machine() const override { return 6; }
    int installs = 0;
    QByteArray installed;
};

class PackageDownload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error().toStdString(); }

    void serve(Response response)
    {
        server.route("GET", "/files/package.zip", [response](const LoopbackHttpsServer::Request&) { return response; });
    }
    QString package_url() const { return server.url("/files/package.zip").toString(); }

    Updater::Result update(const UpdateInformation& info)
    {
        // The reports are read only after on_worker has returned the result, when the run is no
        // longer adding to them.
        return on_worker([&] { return updater.update(info, [this](int p, const QString& m) { reports.append({p, m}); }); });
    }

    LoopbackHttpsServer server;
    RecordingUpdater updater;
    QList<QPair<int, QString>> reports;
};

TEST_F(PackageDownload, LengthsAndStatusesThatAreRefused)
{
    ServiceAt service(server, 1000);
    const QByteArray package(40960, 'p');
    // The digest is correct for the body, so a refusal below comes from the status or the length
    // and not from a mismatch.
    const QString md5 = QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex();
    // Starts from a good reply and lets each case spoil it in its own way.
    const auto shaped = [&](auto edit) {
        Response response;
        response.body = package;
        response.content_type = "application/zip";
        edit(response);
        return response;
    };
    // "short" announces 50000 bytes for a body of 40960 and closes, "long" announces 30000 for the
    // same body, and "over the cap" announces 2 << 20, which is 2097152 bytes. "stalled" stops
    // after 10240 bytes and can end only by the timeout.
    const struct {
        const char* name;
        Response response;
    } cases[] = {
        {"no length", shaped([](Response& r) { r.content_length = -2; })},
        {"length 0", shaped([](Response& r) { r.content_length = 0; r.body.clear(); })},
        {"over the cap", shaped([](Response& r) { r.content_length = 2 << 20; r.stall_after = 0; })},
        {"short", shaped([](Response& r) { r.content_length = 50000; r.close = true; })},
        {"long", shaped([](Response& r) { r.chunk_size = 10240; r.headers = {{"Content-Length", "30000"}}; })},
        {"not 200", shaped([](Response& r) { r.status = 404; })},
        {"stalled", shaped([](Response& r) { r.stall_after = 10240; })},
    };
    for (const auto& c : cases) {
        serve(c.response);
        const auto [installed, message] = update(UpdateInformation("2.0", package_url(), md5));
        EXPECT_FALSE(installed) << c.name;
        // The message is the same for every cause, so the caller learns that the download failed
        // but not why.
        EXPECT_EQ(message, "failed to download") << c.name;
        // The counter is never reset in this loop, so 0 covers the earlier cases too.
        EXPECT_EQ(updater.installs, 0) << c.name;
    }
}

TEST(DownloadProgress, HalfTheShareRoundedHalvesToEven)
{
    // The download fills only the first half of the bar: percent is written / total * 50. 10240 of
    // 40960 gives 12.5, which goes to the even 12, and 30720 gives 37.5, which goes to the even
    // 38. Sizes are in units of 1048576 bytes with two decimals, so 40960 reads 0.04M.
    const struct {
        qint64 written;
        qint64 total;
        int percent;
        const char* message;
    } cases[] = {
        {10240, 40960, 12, "downloaded 0.01M total 0.04M"},
        {20480, 40960, 25, "downloaded 0.02M total 0.04M"},
        {30720, 40960, 38, "downloaded 0.03M total 0.04M"},
        {40960, 40960, 50, "downloaded 0.04M total 0.04M"},
        {10240, 1048576, 0, "downloaded 0.01M total 1.00M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Updater::download_progress(c.written, c.total), std::make_pair(c.percent, QString(c.message))) << c.written;
}

TEST_F(PackageDownload, ProgressDigestAndInstall)
{
    ServiceAt service(server);
    const QByteArray package(40960, 'p');
    Response response;
    response.body = package;
    // The body of 40960 bytes goes out in four pieces, giving the updater the chance to report
    // progress between them.
    response.chunk_size = 10240;
    response.headers = {{"Content-Length", "40960"}};
    serve(response);
    const QString md5 = QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex();

    // A wrong digit: never installed.
    QString wrong = md5;
    // Swapping one hex digit keeps the digest well formed and of the right length, so the refusal
    // comes from comparing it with the data.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    EXPECT_EQ(update(UpdateInformation("2.0", package_url(), wrong)), Updater::Result(false, "failed to download"));
    // A missing digest is refused like a wrong one: without anything to check against, the package
    // is not installed.
    EXPECT_EQ(update(UpdateInformation("2.0", package_url(), std::nullopt)), Updater::Result(false, "failed to download"));
    EXPECT_EQ(updater.installs, 0);

    // The refused runs reported progress too; their entries would break the rising order checked
    // below.
    reports.clear();
    // The service may send the digest in capitals, so letter case must not matter.
    EXPECT_EQ(update(UpdateInformation("2.0", package_url(), md5.toUpper())), Updater::Result(true, ""));
    EXPECT_EQ(updater.installs, 1);
    EXPECT_EQ(updater.installed, package);
    ASSERT_FALSE(reports.isEmpty());
    // Neighbours may be equal, since small steps can round to the same percent, but the bar must
    // not move back.
    for (qsizetype i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1].first, reports[i].first);
    // The last report is 50 because the download ends at half the bar and
    // RecordingUpdater::install() reports nothing.
    EXPECT_EQ(reports.back(), qMakePair(50, QStringLiteral("downloaded 0.04M total 0.04M")));

    // A SHA-256 from the service is the check that counts.
    UpdateInformation with_sha("2.0", package_url(), md5);
    // The MD5 is still correct, so the refusal shows that a matching MD5 does not make up for a
    // wrong SHA-256.
    with_sha.set_sha256(QString::fromLatin1(QByteArray(64, '0')));
    EXPECT_FALSE(update(with_sha).first);
    with_sha.set_sha256(QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(update(with_sha).first);
    // One installation with the MD5 alone and one with the right SHA-256; the run with the wrong
    // SHA-256 added none.
    EXPECT_EQ(updater.installs, 2);

    // An empty address gets its own message, unlike the failures of a download that was tried.
    EXPECT_EQ(update(UpdateInformation("2.0", "", md5)), Updater::Result(false, "can not find new package"));
}

TEST_F(PackageDownload, PackageHostsAndRedirects)
{
    ServiceAt service(server);
    const QByteArray package(1000, 'p');
    const QString md5 = QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex();
    Response body;
    body.body = package;
    server.route("GET", "/files/real.zip", [body](const LoopbackHttpsServer::Request&) { return body; });
    const QByteArray port = QByteArray::number(server.port());
    // A relative redirect stays within the origin and is followed. The others change the host or
    // the scheme, either by redirect or in the package address itself.
    const struct {
        const char* name;
        QString address;
        QByteArray redirect;
        bool installed;
    } cases[] = {
        {"same host", package_url(), "/files/real.zip", true},
        {"redirect to another host", package_url(), "https://localhost:" + port + "/files/real.zip", false},
        {"redirect to http", package_url(), "http://127.0.0.1:" + port + "/files/real.zip", false},
        {"another host", "https://localhost:" + QString::fromLatin1(port) + "/files/real.zip", "", false},
        {"plain http address", "http://127.0.0.1:" + QString::fromLatin1(port) + "/files/real.zip", "", false},
    };
    for (const auto& c : cases) {
        Response moved;
        moved.status = 302;
        moved.headers = {{"Location", c.redirect}};
        // An empty redirect marks the cases that name real.zip directly; they do not ask for
        // package.zip, so what is served there does not matter to them.
        serve(c.redirect.isEmpty() ? body : moved);
        server.clear_requests();
        EXPECT_EQ(update(UpdateInformation("2.0", c.address, md5)).first, c.installed) << c.name;
    }
    // The build's allow-list admits a further host, which still has to pass the certificate check.
    ServiceAt::change([](ServiceEndpoint& e) { e.package_hosts = {"localhost"}; });
    update_tests::LogCapture log;
    EXPECT_FALSE(update(UpdateInformation("2.0", "https://localhost:" + QString::fromLatin1(port) + "/files/real.zip", md5)).first);
    // The two log checks tell the refusals apart: the host got past the list, and the connection
    // then failed in TLS.
    EXPECT_FALSE(log.contains("not allowed"));
    EXPECT_TRUE(log.contains("SSL"));
}

TEST(PlatformUpdaters, LinuxNeitherDownloadsNorInstalls)
{
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.start());
    ServiceAt service(server);
    LinuxUpdater linux_updater;
    // The address points at the running server, so an empty request list shows that the refusal
    // comes before any network access. The empty callback also means that nothing may be reported
    // without testing it first.
    const auto [installed, message] =
        on_worker([&] { return linux_updater.update(UpdateInformation("2.0", server.url("/p.zip").toString(), "00"), {}); });
    EXPECT_FALSE(installed);
    EXPECT_TRUE(server.requests().isEmpty());
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(linux_updater.install("/", file, {}));
    EXPECT_EQ(linux_updater._machine(), 6);
    // Repeated calls give the same object, so state such as the flag for a running check is shared
    // by all callers in the process.
    EXPECT_EQ(&Updater::instance(), &Updater::instance());
    EXPECT_NE(dynamic_cast<LinuxUpdater*>(&Updater::instance()), nullptr);
}

TEST(PlatformUpdaters, RestartWaitsForThisProcessAndPassesValuesAsArguments)
{
    // The path contains a space and $(x), which a shell would split and run as a command if they
    // were pasted into the script text.
    const QStringList command = MacOSUpdater::restart_command(4242, "/Applications/Clavory $(x).app");
    // Stops the test before at(2), which requires a valid index.
    ASSERT_GE(command.size(), 6);
    EXPECT_EQ(command.front(), "/bin/sh");
    EXPECT_FALSE(command.at(2).contains("Clavory"));  // the script is fixed
    EXPECT_FALSE(command.at(2).contains("killall"));
    // The process id and the path follow from index 4 as separate, unaltered elements, and nothing
    // may come after them.
    EXPECT_EQ(command.mid(4), QStringList({"4242", "/Applications/Clavory $(x).app"}));
}

TEST(UpdaterHousekeeping, LeftoverUpdaterFiles)
{
    // With both files present the current updater wins and the leftover is deleted. A leftover on
    // its own is moved back into place, which the content "old" in updater.exe proves.
    const struct {
        bool updater;
        bool leftover;
        const char* updater_after;  // content of updater.exe afterwards, null: none
        bool leftover_after;
    } cases[] = {
        {false, false, nullptr, false},
        {true, false, "current", false},
        {true, true, "current", false},
        {false, true, "old", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const auto write = [&](const char* name, const char* text) {
            QFile file(folder.filePath(name));
            // A fatal assertion inside a lambda leaves only the lambda; the test itself goes on
            // with the file missing.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        if (c.updater) write("updater.exe", "current");
        if (c.leftover) write("updater.exe.old", "old");
        tidy_updater_files(folder.path());
        // Matters most in the last case: after the first run updater.exe is the restored file, and
        // the second run must leave it alone.
        tidy_updater_files(folder.path());  // a second run finds nothing to do
        QFile updater(folder.filePath("updater.exe"));
        if (c.updater_after) {
            ASSERT_TRUE(updater.open(QIODevice::ReadOnly));
            EXPECT_EQ(updater.readAll(), c.updater_after);
        } else {
            EXPECT_FALSE(updater.exists());
        }
        EXPECT_EQ(QFile::exists(folder.filePath("updater.exe.old")), c.leftover_after);
    }
    // On this system the start-up step touches nothing.
    init_application();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
