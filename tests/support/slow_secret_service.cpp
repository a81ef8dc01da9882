// The slow secret service: a D-Bus daemon of this process's own, and a service on it that refuses every call
// or keeps secrets in memory.
#include "tests/support/slow_secret_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

namespace {

constexpr char kCollection[] = "/org/freedesktop/secrets/collection/test";
constexpr char kSession[] = "/org/freedesktop/secrets/session/plain";
constexpr char kNoPrompt[] = "/";
constexpr char kUnlockPrompt[] = "/org/freedesktop/secrets/prompt/unlock";
constexpr char kCreatePrompt[] = "/org/freedesktop/secrets/prompt/create";

using Attributes = QMap<QString, QString>;

// A secret as the secret service protocol carries it: (oayays).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& out, const WireSecret& s) {
    out.beginStructure();
    out << s.session << s.parameters << s.value << s.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, WireSecret& s) {
    in.beginStructure();
    in >> s.session >> s.parameters >> s.value >> s.contentType;
    in.endStructure();
    return in;
}

using WireSecrets = QMap<QDBusObjectPath, WireSecret>;

}  // namespace

}  // namespace vessari::test

Q_DECLARE_METATYPE(vessari::test::WireSecret)
Q_DECLARE_METATYPE(vessari::test::WireSecrets)

namespace vessari::test {

// Called on the bus connection's own thread: what it shares with the test's thread is under the mutex.
class SlowSecretService::Service final : public QDBusVirtualObject {
public:
    explicit Service(QDBusConnection connection) : m_connection(std::move(connection)) {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<WireSecrets>();
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        std::lock_guard lock(m_mutex);
        ++m_received;
        if (m_holding)
            m_held.push_back(message);
        else
            reply(message);
        return true;
    }

    enum class Mode { Refuse, Serve, Dismiss, NeverMade, Vanish };

    // Refuses at once from now on, and forgets every secret.
    void reset() {
        release(Mode::Refuse);
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }

    void hold() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }

    void release(Mode mode) {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_mode = mode;
        for (const QDBusMessage& message : m_held) reply(message);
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
    struct Item {
        Attributes attributes;
        QByteArray value;
        QString contentType;
    };

    void reply(const QDBusMessage& message) {
        switch (m_mode) {
            case Mode::Refuse:
                return send(message.createErrorReply(QDBusError::AccessDenied, "the test's keyring refused"));
            case Mode::Vanish:
                return send(message.createErrorReply(
                    QDBusError::ServiceUnknown,
                    "The name org.freedesktop.secrets was not provided by any .service files"));
            case Mode::Dismiss:
                return send(locked(message));
            case Mode::NeverMade:
                return send(neverMade(message));
            case Mode::Serve:
                return send(served(message));
        }
    }

    // A locked keyring whose unlock prompt is dismissed (gnome-keyring dismisses it also when it cannot
    // show it): it refuses to change the locked collection, and asked to unlock it, it brings a prompt that
    // ends dismissed.
    QDBusMessage locked(const QDBusMessage& m) {
        const QString method = m.member();
        if (method == "CreateItem" || method == "Delete")
            return m.createErrorReply("org.freedesktop.Secret.Error.IsLocked",
                                      "Cannot create an item in a locked collection");
        if (method == "Unlock")
            return m.createReply({QVariant::fromValue(QList<QDBusObjectPath>()),
                                  QVariant::fromValue(QDBusObjectPath(kUnlockPrompt))});
        if (method == "Prompt") {
            send(m.createReply());
            QDBusMessage completed =
                QDBusMessage::createSignal(kUnlockPrompt, "org.freedesktop.Secret.Prompt", "Completed");
            completed << true
                      << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QList<QDBusObjectPath>())));
            return completed;
        }
        return served(m);
    }

    // A keyring never made, as gnome-keyring answers: its default collection names one that does not exist;
    // asked to create it, it brings a prompt that ends dismissed (the user cancelled or closed it), after
    // which the library tries the store once more and fails.
    QDBusMessage neverMade(const QDBusMessage& m) {
        const QString method = m.member();
        if (method == "CreateItem")
            return m.createErrorReply(
                QDBusError::UnknownMethod,
                QString::fromUtf8(
                    "Object does not exist at path “/org/freedesktop/secrets/collection/login”"));
        if (method == "CreateCollection")
            return m.createReply({QVariant::fromValue(QDBusObjectPath("/")),
                                  QVariant::fromValue(QDBusObjectPath(kCreatePrompt))});
        if (method == "ReadAlias") return m.createReply(QVariant::fromValue(QDBusObjectPath("/")));
        if (method == "Prompt") {
            send(m.createReply());
            QDBusMessage completed =
                QDBusMessage::createSignal(kCreatePrompt, "org.freedesktop.Secret.Prompt", "Completed");
            completed << true << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath("/"))));
            return completed;
        }
        return served(m);
    }

    void send(const QDBusMessage& message) { m_connection.send(message); }

    // The calls the secret service's library makes to look up, store and clear a password.
    QDBusMessage served(const QDBusMessage& m) {
        const QString method = m.member();
        const QVariantList args = m.arguments();
        if (method == "OpenSession") {
            // Plain sessions only: the library then asks for one.
            if (args.value(0).toString() != "plain")
                return m.createErrorReply(QDBusError::NotSupported, "plain sessions only");
            return m.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                  QVariant::fromValue(QDBusObjectPath(kSession))});
        }
        if (method == "SearchItems") {
            const auto wanted = qdbus_cast<Attributes>(args.value(0));
            QList<QDBusObjectPath> found;
            for (const auto& [path, item] : m_items) {
                if (matches(item.attributes, wanted)) found.push_back(QDBusObjectPath(path));
            }
            return m.createReply({QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
        }
        if (method == "GetSecrets") {
            WireSecrets secrets;
            for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(args.value(0))) {
                const auto item = m_items.find(path.path());
                if (item == m_items.end()) continue;
                secrets.insert(path,
                               {QDBusObjectPath(kSession), {}, item->second.value, item->second.contentType});
            }
            return m.createReply(QVariant::fromValue(secrets));
        }
        if (method == "CreateItem") {
            const auto properties = qdbus_cast<QVariantMap>(args.value(0));
            const auto attributes =
                qdbus_cast<Attributes>(properties.value("org.freedesktop.Secret.Item.Attributes"));
            const auto secret = qdbus_cast<WireSecret>(args.value(1));
            const bool replace = args.value(2).toBool();
            QString path;
            for (const auto& [p, item] : m_items) {
                if (replace && item.attributes == attributes) path = p;
            }
            if (path.isEmpty()) path = QString("%1/%2").arg(kCollection).arg(++m_lastItem);
            m_items[path] = {attributes, secret.value, secret.contentType};
            return m.createReply({QVariant::fromValue(QDBusObjectPath(path)),
                                  QVariant::fromValue(QDBusObjectPath(kNoPrompt))});
        }
        if (method == "Delete" && m_items.erase(m.path()) > 0)
            return m.createReply(QVariant::fromValue(QDBusObjectPath(kNoPrompt)));
        if (method == "GetAll") return m.createReply(QVariant::fromValue(QVariantMap()));
        return m.createErrorReply(QDBusError::UnknownMethod, "the test's keyring does not know " + method);
    }

    static bool matches(const Attributes& item, const Attributes& wanted) {
        for (auto w = wanted.begin(); w != wanted.end(); ++w) {
            if (item.value(w.key()) != w.value()) return false;
        }
        return true;
    }

    QDBusConnection m_connection;
    mutable std::mutex m_mutex;
    bool m_holding = false;
    Mode m_mode = Mode::Refuse;
    int m_received = 0;
    std::vector<QDBusMessage> m_held;
    std::map<QString, Item> m_items;  // by object path
    int m_lastItem = 0;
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
    if (m_service) m_service->reset();
}

SlowSecretService::~SlowSecretService() {
    if (m_service) m_service->release(Service::Mode::Refuse);
}

void SlowSecretService::hold() {
    if (m_service) m_service->hold();
}

void SlowSecretService::refuse() {
    if (m_service) m_service->release(Service::Mode::Refuse);
}

void SlowSecretService::serve() {
    if (m_service) m_service->release(Service::Mode::Serve);
}

void SlowSecretService::dismiss() {
    if (m_service) m_service->release(Service::Mode::Dismiss);
}

void SlowSecretService::neverMade() {
    if (m_service) m_service->release(Service::Mode::NeverMade);
}

void SlowSecretService::vanish() {
    if (m_service) m_service->release(Service::Mode::Vanish);
}

int SlowSecretService::received() const {
    return m_service ? m_service->received() : 0;
}

int SlowSecretService::held() const {
    return m_service ? m_service->held() : 0;
}

}  // namespace vessari::test
