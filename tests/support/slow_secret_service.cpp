// The slow secret service: a D-Bus daemon of this process's own, and a service on it that refuses every call.
#include "tests/support/slow_secret_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The secret service's library is not built with the sanitizer, which so cannot see it use a job already
// freed: with freed memory filled with a pattern such a use crashes instead of reading stale values.
extern "C" const char* __asan_default_options() {
    return "max_free_fill_size=4096:free_fill_byte=190";
}
#endif

namespace vessari::test {
namespace {

constexpr char kServiceName[] = "org.freedesktop.secrets";

struct PrivateBus {
    std::string address;
    std::string error;
};

std::string findDaemon() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const auto candidate = std::filesystem::path(dirs.substr(from, to - from)) / "dbus-daemon";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = to + 1;
    }
    return {};
}

// The daemon lives as long as this process (it is told to end when the process does): the session bus
// connection of the secret service's library ends the process when its bus goes away.
PrivateBus startBus() {
    const std::string daemon = findDaemon();
    if (daemon.empty()) return {{}, "no dbus-daemon on the PATH"};
    // No service directories: nothing is started on demand, so a call for a name nobody owns fails at once.
    std::random_device random;
    const std::string socket =
        "vessari-test-secrets-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    const auto config = std::filesystem::temp_directory_path() / (socket + ".conf");
    {
        std::ofstream out(config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:abstract="
            << socket
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        if (!out) return {{}, "the bus configuration could not be written"};
    }
    int pipe[2];
    if (::pipe(pipe) != 0) return {{}, "no pipe"};
    const std::string configArg = "--config-file=" + config.string();
    const std::string printArg = "--print-address=" + std::to_string(pipe[1]);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close(pipe[0]);
        // Its complaints (it may not raise its file limit) are none of the test's.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
        ::execl(daemon.c_str(), daemon.c_str(), configArg.c_str(), "--nofork", printArg.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string address;
    if (child > 0) {
        // A hang guard only: the daemon prints its address within milliseconds.
        pollfd readable{pipe[0], POLLIN, 0};
        char c = 0;
        while (::poll(&readable, 1, 60'000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n') address += c;
    }
    ::close(pipe[0]);
    std::filesystem::remove(config);
    if (address.empty()) return {{}, "dbus-daemon did not start"};
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return {address, {}};
}

const PrivateBus& privateBus() {
    static const PrivateBus bus = startBus();
    return bus;
}

}  // namespace

class SlowSecretService::Service final : public QDBusVirtualObject {
public:
    explicit Service(QDBusConnection connection) : m_connection(std::move(connection)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        std::lock_guard lock(m_mutex);
        ++m_received;
        if (m_holding)
            m_held.push_back(message);
        else
            refuse(message);
        return true;
    }

    void hold() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }

    void answer() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        for (const QDBusMessage& message : m_held) refuse(message);
        m_held.clear();
    }

    int received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    int held() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_held.size());
    }

private:
    void refuse(const QDBusMessage& message) {
        m_connection.send(message.createErrorReply(QDBusError::AccessDenied, "the test's keyring refused"));
    }

    QDBusConnection m_connection;
    mutable std::mutex m_mutex;
    bool m_holding = false;
    int m_received = 0;
    std::vector<QDBusMessage> m_held;
};

namespace {

struct RunningService {
    SlowSecretService::Service* service = nullptr;
    std::string error;
};

// Kept for the whole process (never freed): the library's proxy of the service keeps the owner it met.
RunningService startService() {
    const PrivateBus& bus = privateBus();
    if (!bus.error.empty()) return {nullptr, bus.error};
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address), "vessari-slow-secrets");
    auto* service = new SlowSecretService::Service(connection);
    if (!connection.isConnected() ||
        !connection.registerVirtualObject("/", service, QDBusConnection::SubPath) ||
        !connection.registerService(kServiceName))
        return {nullptr, "the service could not be put on the private bus: " +
                             connection.lastError().message().toStdString()};
    return {service, {}};
}

}  // namespace

SlowSecretService::SlowSecretService() {
    static const RunningService running = startService();
    m_unavailable = running.error;
    m_service = running.service;
    if (m_service) m_service->answer();
}

SlowSecretService::~SlowSecretService() {
    if (m_service) m_service->answer();
}

void SlowSecretService::hold() {
    if (m_service) m_service->hold();
}

void SlowSecretService::answer() {
    if (m_service) m_service->answer();
}

int SlowSecretService::received() const {
    return m_service ? m_service->received() : 0;
}

int SlowSecretService::held() const {
    return m_service ? m_service->held() : 0;
}

}  // namespace vessari::test
