#pragma once
// Which system the program runs on, how it names the machine and itself to the
// maker's services, where its per-user data lives, and which folder an export
// offers first. Each rule is a pure function over the platform's facts (the
// *_for forms); the short forms ask the running system.

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <QString>

namespace clavory {

struct PlatformFacts {
    QString system_name;                     // "Windows", "Darwin", "Linux", or the system's own name
    QString architecture;                    // the processor architecture's name: "AMD64", "arm64", "x86_64"
    QString version;                         // the system's version text; Windows: "10.0.19045"
    std::optional<QString> product_version;  // macOS: "14.5"; none where it cannot be read
};

PlatformFacts current_platform();

// The operating system's own name: "Windows", "Darwin" (macOS), "Linux", ...
QString system_name();
bool is_windows();
bool is_macos();
bool is_linux();

// The machine number of the feedback requests: 7 on an arm64 Mac, 8 on any other
// Mac, 6 everywhere else.
int machine_id_for(const QString& system_name, const QString& architecture);
int machine_id();

// The machine number a version check asks the service for, or none where the
// service has no package for this system (Linux and the rest), so that such a
// system never asks for the Windows package.
std::optional<int> update_machine_id_for(const QString& system_name, const QString& architecture);
std::optional<int> update_machine_id();

// This application's product number at the maker's service.
constexpr int product_id() { return 4; }

// Qt's writable per-user application data location, neither created nor tested.
// Before the Qt application object exists it is the roaming data folder itself;
// afterwards the folder named after the executable inside it.
QString application_data_path();

// A 48-bit node number as six colon-separated pairs of lower-case hex digits.
QString format_node_address(quint64 node);
// The hardware address of a network adapter, or a random multicast number drawn
// once per run where none can be found.
QString mac_address();

// "Clavory/<major version> (<system part>)", the statistics requests' user agent.
QString user_agent_for(const PlatformFacts& facts, const QString& major_version);
QString user_agent();

// Windows: <home>\Desktop; macOS: <home>/Downloads; elsewhere the empty text.
QString default_save_target_for(const QString& system_name, const QString& home);
QString get_default_save_target();

// True in the build deployed to users, false in a development build.
bool is_compiled_code();

namespace detail {
// Writes the exception's type and message to the standard error stream.
void report_exception(std::exception_ptr error) noexcept;
}

// Wraps an operation so that whatever it throws is written to the standard error
// stream and swallowed: the wrapper answers the operation's result in an
// optional, empty after a failure (nothing for an operation without a result).
template <typename Operation>
auto debug(Operation operation)
{
    return [operation = std::move(operation)](auto&&... args) mutable {
        using Result = std::invoke_result_t<Operation&, decltype(args)...>;
        if constexpr (std::is_void_v<Result>) {
            try {
                std::invoke(operation, std::forward<decltype(args)>(args)...);
            } catch (...) {
                detail::report_exception(std::current_exception());
            }
        } else {
            using Value = std::remove_cvref_t<Result>;
            try {
                return std::optional<Value>(std::invoke(operation, std::forward<decltype(args)>(args)...));
            } catch (...) {
                detail::report_exception(std::current_exception());
                return std::optional<Value>();
            }
        }
    };
}

}  // namespace clavory
