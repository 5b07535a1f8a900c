/*
 * Gathers what the system says about itself and derives from it the machine numbers, the user
 * agent, the node address and the export folder. The short forms fetch the system name and
 * architecture afresh on each call and pass them to the matching rule function, so a rule can be
 * tried with any system's values. The random node address is the one value kept between calls. The
 * last part reports exceptions for the debug wrapper in the header.
 */
#include "common/utils/platform.h"

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QDir>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>

#ifndef _WIN32
#include <sys/utsname.h>
#endif

#ifndef CLAVORY_MAJOR_VERSION
// Used when the build defines no version; it must be a string literal, since QStringLiteral takes
// it further down.
#define CLAVORY_MAJOR_VERSION "0.0"
#endif

namespace clavory {
namespace {

#ifndef _WIN32
struct utsname uname_facts()
{
    struct utsname facts {};
    // A failed call leaves zeroed fields, which read as empty names instead of leftover bytes.
    if (::uname(&facts) != 0) facts = {};
    return facts;
}
#endif

QString architecture_name()
{
#ifdef _WIN32
    // The system's own name for the processor architecture, also for a 32-bit process.
    QString name = qEnvironmentVariable("PROCESSOR_ARCHITEW6432");
    // The first variable is set only for a 32-bit process on 64-bit Windows, so an empty value
    // means this one applies.
    if (name.isEmpty()) name = qEnvironmentVariable("PROCESSOR_ARCHITECTURE");
    return name;
#else
    return QString::fromLocal8Bit(uname_facts().machine);
#endif
}

}  // namespace

QString system_name()
{
#ifdef _WIN32
    return QStringLiteral("Windows");
#else
    return QString::fromLocal8Bit(uname_facts().sysname);
#endif
}

PlatformFacts current_platform()
{
    PlatformFacts facts;
    facts.system_name = system_name();
    facts.architecture = architecture_name();
    facts.version = QSysInfo::kernelVersion();
    if (facts.system_name == QLatin1String("Darwin")) {
        const QString product = QSysInfo::productVersion();
        // Qt answers "unknown" when it cannot tell the version; that and an empty text both leave
        // the field without a value.
        if (!product.isEmpty() && product != QLatin1String("unknown")) facts.product_version = product;
    }
    return facts;
}

bool is_windows() { return system_name() == QLatin1String("Windows"); }
bool is_macos() { return system_name() == QLatin1String("Darwin"); }
bool is_linux() { return system_name() == QLatin1String("Linux"); }

int machine_id_for(const QString& system, const QString& architecture)
{
    if (system == QLatin1String("Darwin")) return architecture == QLatin1String("arm64") ? 7 : 8;
    return 6;
}

int machine_id() { return machine_id_for(system_name(), architecture_name()); }

std::optional<int> update_machine_id_for(const QString& system, const QString& architecture)
{
    if (system == QLatin1String("Windows") || system == QLatin1String("Darwin"))
        return machine_id_for(system, architecture);
    return std::nullopt;
}

std::optional<int> update_machine_id() { return update_machine_id_for(system_name(), architecture_name()); }

QString application_data_path() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString format_node_address(quint64 node)
{
    // The mask drops bits above the 48th and the padding keeps leading zeros, so there are exactly
    // 12 digits to cut into pairs: 0x1 becomes 00:00:00:00:00:01.
    const QString digits = QStringLiteral("%1").arg(node & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'));
    QStringList pairs;
    for (int i = 0; i < 12; i += 2) pairs.append(digits.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

QString mac_address()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& adapter : interfaces) {
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        const QStringList bytes = adapter.hardwareAddress().split(QLatin1Char(':'));
        // An adapter without a hardware address gives a single empty piece and is passed over
        // here, as are addresses of other lengths.
        if (bytes.size() != 6) continue;
        quint64 node = 0;
        bool ok = true;
        for (const QString& byte : bytes) {
            // Each byte moves the earlier ones up by eight bits: "0a" then "1b" gives 0x0a1b.
            node = (node << 8) | byte.toUInt(&ok, 16);
            // toUInt also reads a single digit or a longer group, so the length is checked
            // separately.
            if (byte.size() != 2) ok = false;
            if (!ok) break;
        }
        // The first adapter with a complete address other than zero decides the answer.
        if (ok && node != 0) return format_node_address(node);
    }
    // A random node number marks itself as not a real adapter with the multicast bit.
    static const quint64 random_node =
        (QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull) | 0x010000000000ull;
    return format_node_address(random_node);
}

QString user_agent_for(const PlatformFacts& facts, const QString& major_version)
{
    QString text = QStringLiteral("Clavory/") + major_version;
    if (facts.system_name == QLatin1String("Windows")) {
        // Both values go in with one arg call, so a "%" sign inside the first is not taken for a
        // place marker. Version 10.0.19045 on AMD64 gives " (Windows NT 10.0.19045; AMD64)".
        text += QStringLiteral(" (Windows NT %1; %2)").arg(facts.version, facts.architecture);
    } else if (facts.system_name == QLatin1String("Darwin")) {
        QString product = facts.product_version.value_or(QString());
        // The version is written with underscores here: "14.5" becomes "14_5". Without a product
        // version the place stays empty.
        product.replace(QLatin1Char('.'), QLatin1Char('_'));
        text += QStringLiteral(" (Macintosh; Intel Mac OS X %1)").arg(product);
    } else if (facts.system_name == QLatin1String("Linux")) {
        text += QStringLiteral(" (X11; Linux; %1)").arg(facts.architecture);
    } else {
        text += QStringLiteral(" (%1; %2)").arg(facts.system_name, facts.architecture);
    }
    return text;
}

QString user_agent() { return user_agent_for(current_platform(), QStringLiteral(CLAVORY_MAJOR_VERSION)); }

QString default_save_target_for(const QString& system, const QString& home)
{
    if (system == QLatin1String("Windows")) {
        QString folder = home + QStringLiteral("\\Desktop");
        // Qt gives the home folder with forward slashes, so the whole path is converted:
        // C:/Users/x becomes C:\Users\x\Desktop.
        return folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    if (system == QLatin1String("Darwin")) return home + QStringLiteral("/Downloads");
    return {};
}

QString get_default_save_target() { return default_save_target_for(system_name(), QDir::homePath()); }

bool is_compiled_code()
{
#ifdef CLAVORY_DEPLOYED_BUILD
    return true;
#else
    return false;
#endif
}

namespace detail {

void report_exception(std::exception_ptr error) noexcept
{
    std::string type = "unknown exception";
    std::string message;
    try {
        // Rethrowing is how the type and message are reached through an exception_ptr. The pointer
        // must hold an exception, as it does when debug calls this from its catch blocks.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        type = typeid(e).name();
#if defined(__GNUC__)
        int status = 0;
        // The demangled name is allocated with malloc, hence std::free as the deleter. If
        // demangling fails, the raw type name stays.
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.c_str(), nullptr, nullptr, &status),
                                                    std::free);
        if (status == 0 && name) type = name.get();
#endif
        message = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "Exception in a guarded operation (no call stack available)\n%s: %s\n", type.c_str(),
                 message.c_str());
    std::fflush(stderr);
}

}  // namespace detail
}  // namespace clavory
