#pragma once
// Shared pieces of the updater and feedback tests: the loopback service as the
// maker's service, work run on a worker thread while the test thread serves,
// and a capture of the application log.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QTest>
#include <QThread>

#include <spdlog/sinks/base_sink.h>

#include "common/app_log.h"
#include "network/loopback_https_server.h"
#include "update/service_endpoint.h"

namespace update_tests {

// Points the service at `server` (shipped build, short timeouts) for the
// lifetime of the object, and back afterwards.
class ServiceAt {
public:
    explicit ServiceAt(const test_support::LoopbackHttpsServer& server, int timeout_ms = 2000)
    {
        clavory::ServiceEndpoint endpoint;
        endpoint.base = server.url(QStringLiteral("/api/"));
        endpoint.tls = server.client_tls();
        endpoint.timeout_ms = timeout_ms;
        endpoint.package_max_bytes = 1 << 20;
        endpoint.shipped = true;
        _before = clavory::set_service_endpoint(endpoint);
    }
    ~ServiceAt() { clavory::set_service_endpoint(_before); }

    static void change(const std::function<void(clavory::ServiceEndpoint&)>& edit)
    {
        clavory::ServiceEndpoint endpoint = clavory::service_endpoint();
        edit(endpoint);
        clavory::set_service_endpoint(endpoint);
    }

private:
    clavory::ServiceEndpoint _before;
};

// Runs `work` on a thread of its own and serves this thread's events until it ends.
template <typename Work>
auto on_worker(Work work)
{
    using Result = decltype(work());
    std::optional<Result> result;
    std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(work()); }));
    thread->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 60000));
    thread->wait();
    return *result;
}

// A JSON answer of the service.
inline test_support::LoopbackHttpsServer::Response json(const QByteArray& body, int status = 200)
{
    test_support::LoopbackHttpsServer::Response response;
    response.status = status;
    response.body = body;
    response.content_type = "application/json";
    return response;
}

// Keeps every log line written while it lives.
class LogCapture {
public:
    LogCapture() : _sink(std::make_shared<Sink>()) { clavory::app_log::add_sink(_sink); }
    ~LogCapture() { clavory::app_log::remove_sink(_sink); }
    std::string text() const
    {
        std::lock_guard lock(_sink->lines_mutex);
        return _sink->lines;
    }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex lines_mutex;
        std::string lines;
        void sink_it_(const spdlog::details::log_msg& message) override
        {
            std::lock_guard lock(lines_mutex);
            lines.append(message.payload.data(), message.payload.size());
            lines += '\n';
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> _sink;
};

}  // namespace update_tests
