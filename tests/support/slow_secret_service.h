// A secret service of the test's own on a private session bus, which this process uses from then on: it
// refuses every call, as a desktop keyring does whose unlock prompt is cancelled, or serves it as an
// unlocked keyring does (in memory, in plain sessions only); at once or, while held, only when told to, as
// a keyring does whose prompt is answered after a while. It can also stand for a locked keyring whose unlock
// prompt is dismissed, and for a session where no secret service runs.
#pragma once

#include <string>

namespace vessari::test {

class SlowSecretService {
public:
    // The bus and the service are started once per process, before anything here talks to a session bus:
    // the secret service's library keeps the first bus and the first owner of the service it meets. A new
    // object refuses at once and holds no secret.
    SlowSecretService();
    ~SlowSecretService();  // refuses what it still holds
    SlowSecretService(const SlowSecretService&) = delete;
    SlowSecretService& operator=(const SlowSecretService&) = delete;

    // Why the service does not run (no D-Bus daemon); empty when it runs.
    const std::string& unavailable() const { return m_unavailable; }

    // Holds every call from now on, until `refuse` or `serve`.
    void hold();
    // Refuses every held call, and every later one at once (the prompt is cancelled).
    void refuse();
    // Serves every held call, and every later one at once (the prompt is answered OK).
    void serve();
    // Answers every held call, and every later one at once, as a locked keyring whose unlock prompt the user
    // dismisses (or that cannot show one).
    void dismiss();
    // Answers every held call, and every later one at once, as a desktop whose keyring was never made:
    // asked to store, it brings its window to create one, which the user cancels or closes (or that it
    // cannot show).
    void neverMade();
    // Answers every held call, and every later one at once, as the bus does when no secret service runs.
    void vanish();
    int received() const;
    int held() const;

    class Service;

private:
    std::string m_unavailable;
    Service* m_service = nullptr;  // the process's
};

}  // namespace vessari::test
